/*
 * Saves the recovery codes to a text file the user picks. The saver awaits a picker; the desktop
 * one emits a request for the panel, suspends, and resumes when the panel's accept, reject or loss
 * comes back as one signal. The path then gets its suffix, the text is built and the file written,
 * and the result goes out as a message. A cancelled panel ends the save without any message.
 * Objects may disappear during the wait, so what is used afterwards is checked again.
 */
#include "features/profile/presentation/recovery_codes_saver.h"

#include "core/theme/file_panel.h"
#include "features/profile/presentation/profile_services.h"
#include "features/auth/application/auth_controller.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFileDevice>
#include <QPointer>
#include <QSaveFile>

QCoro::Task<std::optional<QString>> FileDialogSavePicker::chooseSaveFile(QString proposedName) {
    QPointer<FileDialogSavePicker> self(this);
    // Listening before asking, so that an answer given at once is not missed.
    auto reply = qCoro(this, &FileDialogSavePicker::finished);
    // Set before the request goes out: answer() drops everything while this is false, including a
    // reply given from inside the emit.
    m_asking = true;
    m_name = proposedName;
    emit openRequested(QUrl::fromLocalFile(QDir(startFolder()).filePath(proposedName)));
    const auto [file, lost] = co_await std::move(reply);
    if (!self) co_return std::nullopt;
    // Surfaces at the co_await in saveNow(), which tells the user; a cancel returns no value
    // instead.
    if (lost) throw SavePanelLost();
    if (!file.isLocalFile()) co_return std::nullopt;
    co_return file.toLocalFile();
}

QString FileDialogSavePicker::startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

void FileDialogSavePicker::fitPanel(QObject *dialog) const {
    fitFilePanel(dialog);
    keepSaveFileName(dialog);
}

QUrl FileDialogSavePicker::folderOf(const QUrl &file) {
    return QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
}

QUrl FileDialogSavePicker::keepName(const QUrl &selected) {
    if (!selected.isLocalFile()) return selected;
    const QFileInfo info(selected.toLocalFile());
    // With "a.txt" kept, selecting the folder /home/x/Docs gives /home/x/Docs/a.txt.
    if (info.isDir()) return QUrl::fromLocalFile(QDir(info.absoluteFilePath()).filePath(m_name));
    if (!info.fileName().isEmpty()) m_name = info.fileName();
    return selected;
}

void FileDialogSavePicker::accept(const QUrl &file) { answer(file, false); }
void FileDialogSavePicker::reject() { answer(QUrl(), false); }
void FileDialogSavePicker::panelLost() { answer(QUrl(), true); }

void FileDialogSavePicker::answer(const QUrl &file, bool lost) {
    if (!m_asking) return;
    // Cleared before the signal, so a panel that closes in response and calls reject() is ignored.
    m_asking = false;
    emit finished(file, lost);
}

const Provider<SaveFilePicker> saveFilePickerProvider("saveFilePickerProvider", [](ProviderContainer &) {
    return std::make_shared<FileDialogSavePicker>();
});

RecoveryCodesSaver::RecoveryCodesSaver(QObject *parent) : QObject(parent) {}

ProfileServices *RecoveryCodesSaver::services() const { return m_services; }

void RecoveryCodesSaver::setServices(ProfileServices *services) {
    if (services == m_services) return;
    m_services = services;
    emit panelChanged();
}

void RecoveryCodesSaver::setCodes(const QStringList &codes) {
    if (codes == m_codes) return;
    m_codes = codes;
    emit codesChanged();
}

void RecoveryCodesSaver::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged();
}

FileDialogSavePicker *RecoveryCodesSaver::panel() const {
    return m_services ? dynamic_cast<FileDialogSavePicker *>(m_services->saveFilePicker().get()) : nullptr;
}

QByteArray RecoveryCodesSaver::fileText(const QString &email, const QDate &date, const QStringList &codes) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the address is left
    // alone. 5 March 2024 is written "2024. 03. 05.".
    QString text = QStringLiteral("VeltrinCRM tartalék kódok – %1 – %2\n").arg(email, date.toString(u"yyyy. MM. dd."));
    for (const QString &code : codes) text += code + QLatin1Char('\n');
    return text.toUtf8();
}

QString RecoveryCodesSaver::failedMessage(const QString &reason) {
    return QStringLiteral("Nem sikerült menteni a fájlt: %1").arg(reason);
}

QString RecoveryCodesSaver::withTextSuffix(const QString &path) {
    // "codes" becomes "codes.txt" and "codes.md" becomes "codes.md.txt", while "codes.TXT" stays.
    return path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? path : path + QLatin1String(".txt");
}

QString RecoveryCodesSaver::writeFile(const QString &path, const QByteArray &bytes) {
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    // Told in the person's words; the system's own texts are English.
    if (!folder.isDir()) return QStringLiteral("a mappa nem létezik.");
    if (target.isDir()) return QStringLiteral("ezen a néven egy mappa van.");
    // The folder itself must be writable, as QSaveFile creates its temporary file beside the
    // target.
    if (!folder.isWritable()) return QStringLiteral("ebbe a mappába nincs írási jogod.");
    if (target.exists() && !target.isWritable()) return QStringLiteral("a meglévő fájlt nem írhatod felül.");
    const QString diskFailure = QStringLiteral("a lemezre írás nem sikerült (betelt a lemez?).");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return diskFailure;
    // On the temporary file before it takes the name: no moment in which
    // others could read the codes, also when an older file was replaced.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return diskFailure;
    }
    // A short count or -1 both mean failure; cancelling keeps the temporary file from replacing an
    // existing target.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return diskFailure;
    }
    // Only the commit gives the file its final name, so its result decides success.
    return file.commit() ? QString() : diskFailure;
}

void RecoveryCodesSaver::save() {
    if (m_busy) return;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    saveNow();
}

QCoro::Task<void> RecoveryCodesSaver::saveNow() {
    if (m_busy || !m_services) co_return;
    QPointer<RecoveryCodesSaver> self(this);
    setBusy(true);
    // This shared pointer lives in the coroutine frame and keeps the picker alive through the
    // wait, even if the services go.
    const std::shared_ptr<SaveFilePicker> picker = m_services->saveFilePicker();
    std::optional<QString> path;
    bool lost = false;
    try {
        path = co_await picker->chooseSaveFile(proposedFileName());
    } catch (...) {
        lost = true; // no panel to choose in: said, not waited for
    }
    // Must come before any member is touched, since the saver may have been destroyed while the
    // panel was open.
    if (!self) co_return;
    if (lost) emit snack(failedMessage(QStringLiteral("a mentési ablak nem nyílt meg.")));
    if (path) {
        // The services are tested again after the wait; if they are gone, the file is still
        // written, with an empty address in its first line.
        const QString email = m_services ? m_services->auth()->email() : QString();
        const QString failure = writeFile(withTextSuffix(*path), fileText(email, QDate::currentDate(), m_codes));
        emit snack(failure.isEmpty() ? savedMessage() : failedMessage(failure));
    }
    setBusy(false);
}
