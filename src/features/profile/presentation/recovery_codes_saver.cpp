#include "features/profile/presentation/recovery_codes_saver.h"

#include "core/utils/view_container.h"
#include "features/auth/application/auth_controller.h"

#include <QCoroSignal>
#include <QDir>
#include <QStandardPaths>
#include <QFileDevice>
#include <QPointer>
#include <QSaveFile>

QCoro::Task<std::optional<QString>> FileDialogSavePicker::chooseSaveFile(QString proposedName) {
    QPointer<FileDialogSavePicker> self(this);
    // Listening before asking, so that an answer given at once is not missed.
    auto reply = qCoro(this, &FileDialogSavePicker::finished);
    m_asking = true;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    emit openRequested(QUrl::fromLocalFile(QDir(folder).filePath(proposedName)));
    const auto [file, lost] = co_await std::move(reply);
    if (!self) co_return std::nullopt;
    if (lost) throw SavePanelLost();
    if (!file.isLocalFile()) co_return std::nullopt;
    co_return file.toLocalFile();
}

void FileDialogSavePicker::accept(const QUrl &file) { answer(file, false); }
void FileDialogSavePicker::reject() { answer(QUrl(), false); }
void FileDialogSavePicker::panelLost() { answer(QUrl(), true); }

void FileDialogSavePicker::answer(const QUrl &file, bool lost) {
    if (!m_asking) return;
    m_asking = false;
    emit finished(file, lost);
}

const Provider<SaveFilePicker> saveFilePickerProvider("saveFilePickerProvider", [](ProviderContainer &) {
    return std::make_shared<FileDialogSavePicker>();
});

RecoveryCodesSaver::RecoveryCodesSaver(ProviderContainer *container, QObject *parent)
    : QObject(parent), m_container(container) {}

void RecoveryCodesSaver::componentComplete() {
    if (m_container) return;
    m_container = ViewContainer::forObject(this);
    if (m_container) emit panelChanged();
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
    return m_container ? dynamic_cast<FileDialogSavePicker *>(&m_container->read(saveFilePickerProvider)) : nullptr;
}

QByteArray RecoveryCodesSaver::fileText(const QString &email, const QDate &date, const QStringList &codes) {
    QString text = QStringLiteral("VeltrinCRM tartalék kódok – %1 – %2\n").arg(email, date.toString(u"yyyy. MM. dd."));
    for (const QString &code : codes) text += code + QLatin1Char('\n');
    return text.toUtf8();
}

bool RecoveryCodesSaver::writeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // On the temporary file before it takes the name: no moment in which
    // others could read the codes, also when an older file was replaced.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void RecoveryCodesSaver::save() {
    if (m_busy) return;
    saveNow();
}

QCoro::Task<void> RecoveryCodesSaver::saveNow() {
    if (m_busy || !m_container) co_return;
    QPointer<RecoveryCodesSaver> self(this);
    setBusy(true);
    const std::shared_ptr<SaveFilePicker> picker = m_container->readShared(saveFilePickerProvider);
    std::optional<QString> path;
    bool lost = false;
    try {
        path = co_await picker->chooseSaveFile(proposedFileName());
    } catch (...) {
        lost = true; // no panel to choose in: said, not waited for
    }
    if (!self) co_return;
    if (lost) emit snack(failedMessage());
    if (path) {
        const QString email = m_container->read(authControllerProvider).email();
        const bool written = writeFile(*path, fileText(email, QDate::currentDate(), m_codes));
        emit snack(written ? savedMessage() : failedMessage());
    }
    setBusy(false);
}
