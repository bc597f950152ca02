#pragma once

#include "core/utils/async_value.h"
#include "core/utils/provider_container.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

class AuthController;
class TokenStorage;

enum class ImageSource { Gallery, Camera };

// Hands out one image file chosen by the user. The seam tests replace.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    // The chosen file, or no value when the user cancelled. The size and quality
    // wishes are for pickers that can scale; the desktop panel returns the file
    // unchanged.
    virtual QCoro::Task<std::optional<QUrl>> pickImage(ImageSource source, int maxWidth, int maxHeight,
                                                       int quality) = 0;
};

// The desktop picker: an open-file panel restricted to image files. The panel
// itself is a QML FileDialog of the window, which listens to `openRequested`
// and answers with accept() or reject().
class FileDialogImagePicker : public QObject, public ImagePicker {
    Q_OBJECT
    Q_PROPERTY(QStringList nameFilters READ nameFilters CONSTANT)
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)
public:
    using QObject::QObject;

    QCoro::Task<std::optional<QUrl>> pickImage(ImageSource source, int maxWidth, int maxHeight, int quality) override;
    QStringList nameFilters() const;
    // Where the panel opens: the user's pictures, or home when there is no such folder.
    static QUrl startFolder();

    Q_INVOKABLE void accept(const QUrl &file);
    Q_INVOKABLE void reject();
    // The panel could not be loaded or shown, or went away without an answer:
    // the pick that waits for it fails (AvatarFileError). Ignored once answered.
    Q_INVOKABLE void panelLost();

signals:
    void openRequested();
    // `file` empty when cancelled; `lost` when the panel never answered.
    void finished(const QUrl &file, bool lost);

private:
    // One answer per request: a panel that is accepted and then closed answers
    // twice, and a second answer must not resume a request already answered.
    void answer(const QUrl &file, bool lost);
    bool m_asking = false;
};

// Reading the chosen file failed.
class AvatarFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The picture the user picked for the avatar, kept in the keychain only. One
// per signed-in account (SignedInAccount), made when home is first shown.
// Rebuilt on every change of the authentication state; while a rebuild runs the
// previous bytes stay as the current value, so the avatar does not flicker.
class AvatarController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)
    Q_PROPERTY(QByteArray picture READ picture NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
public:
    using State = AsyncValue<std::optional<QByteArray>>;

    AvatarController(std::shared_ptr<TokenStorage> storage, AuthController *auth, std::shared_ptr<ImagePicker> picker,
                     QObject *parent = nullptr);

    const State &state() const { return m_state; }
    bool hasPicture() const;
    QByteArray picture() const;
    bool loading() const { return m_state.isLoading(); }

    // Reads avatar_image: absent, empty or not Base64 gives no picture.
    QCoro::Task<void> build();
    // Asks the picker for one image; a cancel changes nothing. A picture larger
    // than 400 × 400 is kept scaled down to fit. Errors of the picker, of
    // reading the file, and a file that is no decodable picture reach the
    // caller; then nothing is stored and the state stays.
    QCoro::Task<void> pick(ImageSource source);
    // For views: pick from the gallery; a failure is reported by pickFailed.
    Q_INVOKABLE void pickFromGallery();

signals:
    void changed();
    void pickFailed();

private:
    void setState(State state);

    std::shared_ptr<TokenStorage> m_storage;
    std::shared_ptr<ImagePicker> m_picker;
    State m_state = State::loading();
    quint64 m_buildGeneration = 0;
};

// The picker AvatarController uses; the file panel unless a test fixes another.
extern const Provider<ImagePicker> imagePickerProvider;
