#pragma once

#include "core/utils/provider_container.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ProfileServices;

#include <memory>
#include <optional>
#include <stdexcept>

// Asks the person where a file should go. The seam tests replace.
class SaveFilePicker {
public:
    virtual ~SaveFilePicker() = default;
    // A local path, or no value when the person cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSaveFile(QString proposedName) = 0;
};

// The desktop save panel: a QML FileDialog that listens to openRequested (the
// proposed name in the documents folder) and answers with accept() or reject().
class FileDialogSavePicker : public QObject, public SaveFilePicker {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by RecoveryCodesSaver")
public:
    using QObject::QObject;

    QCoro::Task<std::optional<QString>> chooseSaveFile(QString proposedName) override;

    Q_INVOKABLE void accept(const QUrl &file);
    Q_INVOKABLE void reject();
    // Where the panel opens: the user's documents folder, or home when there
    // is no such folder (a fresh home has none).
    static QString startFolder();
    // What the panel's name field should hold when `selected` changed: a
    // folder (moved into, or up to) keeps the name typed last in it; a file
    // becomes the name kept.
    Q_INVOKABLE QUrl keepName(const QUrl &selected);
    // The folder a proposed file lies in.
    Q_INVOKABLE static QUrl folderOf(const QUrl &file);
    // Keeps the open panel inside a narrow window, and its proposed name in
    // the name field when a folder is selected (moving up a folder).
    Q_INVOKABLE void fitPanel(QObject *dialog) const;
    // The panel could not be loaded or shown, or went away without an answer:
    // the request that waits for it fails (SavePanelLost). Ignored once answered.
    Q_INVOKABLE void panelLost();

signals:
    void openRequested(const QUrl &proposedFile);
    // `file` empty when cancelled; `lost` when the panel never answered.
    void finished(const QUrl &file, bool lost);

private:
    // One answer per request: a panel that is accepted and then closed answers
    // twice, and a second answer must not reach a request already answered.
    void answer(const QUrl &file, bool lost);
    bool m_asking = false;
    QString m_name;
};

// The save panel never answered (see FileDialogSavePicker::panelLost).
class SavePanelLost : public std::runtime_error {
public:
    SavePanelLost() : std::runtime_error("the save panel did not answer") {}
};

extern const Provider<SaveFilePicker> saveFilePickerProvider;

// "Mentés fájlba" of the recovery codes: the save panel proposes
// veltrincrm-tartalek-kodok.txt; the file holds a first line with the account's
// e-mail address and the date, then the codes, one per line. It is readable by
// its owner only, since the codes sign in without the authenticator app.
// The outcome is one snack bar.
class RecoveryCodesSaver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/profile/presentation/profile_services.h")
    // Where the panel and the account's address come from (`services: ProfileServices`).
    Q_PROPERTY(ProfileServices *services READ services WRITE setServices NOTIFY panelChanged REQUIRED)
    Q_PROPERTY(QStringList codes READ codes WRITE setCodes NOTIFY codesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The panel the view shows; null when a test put another picker in place.
    Q_PROPERTY(FileDialogSavePicker *panel READ panel NOTIFY panelChanged)
public:
    explicit RecoveryCodesSaver(QObject *parent = nullptr);

    static QString proposedFileName() { return QStringLiteral("veltrincrm-tartalek-kodok.txt"); }
    static QString savedMessage() { return QStringLiteral("Kódok fájlba mentve."); }
    static QString failedMessage() { return QStringLiteral("Nem sikerült menteni a fájlt."); }
    // The failure and why: "Nem sikerült menteni a fájlt: " + `reason`.
    static QString failedMessage(const QString &reason);
    // The chosen path with ".txt" when it ends in no ".txt" (in any letter case).
    static QString withTextSuffix(const QString &path);
    // The file's bytes (UTF-8, a line feed after every line).
    static QByteArray fileText(const QString &email, const QDate &date, const QStringList &codes);
    // Replaces `path` whole or leaves it as it was; owner-only permissions.
    // Empty on success, else why it failed (in words for the person).
    static QString writeFile(const QString &path, const QByteArray &bytes);

    ProfileServices *services() const;
    void setServices(ProfileServices *services);

    QStringList codes() const { return m_codes; }
    void setCodes(const QStringList &codes);
    bool busy() const { return m_busy; }
    FileDialogSavePicker *panel() const;

    // Opens the panel and writes the file. Ignored while a save runs.
    Q_INVOKABLE void save();
    // The same, for tests: completes when the outcome was told.
    QCoro::Task<void> saveNow();

signals:
    void codesChanged();
    void busyChanged();
    void panelChanged(); // with the services
    void snack(const QString &message);

private:
    void setBusy(bool busy);

    QPointer<ProfileServices> m_services;
    QStringList m_codes;
    bool m_busy = false;
};
