#include "features/profile/application/avatar_controller.h"

#include "core/storage/storage_providers.h"
#include "core/storage/token_storage.h"
#include "features/auth/application/auth_controller.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QDir>
#include <QStandardPaths>
#include <QCoro/QCoroSignal>

namespace {

constexpr int maxSide = 400;
constexpr int jpegQuality = 70;

// Looks at the pixels and not just the format: an image with an alpha channel whose pixels are all
// opaque gives false and so becomes a JPEG. The conversion to ARGB32 lets every scan line be read
// as QRgb, whatever the source format.
bool hasTransparency(const QImage &image) {
    if (!image.hasAlphaChannel()) return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255) return true;
    }
    return false;
}

// The bytes to keep for a chosen file: the file itself when it is a picture of
// at most 400 × 400, else the picture scaled to fit 400 × 400 (PNG when it has
// transparency, JPEG at quality 70 otherwise). The desktop panel cannot scale,
// and a camera photo would otherwise fill the keychain entry with megabytes.
QByteArray avatarBytes(const QByteArray &file) {
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture to its pixels, so a re-encoded photo stays
    // upright without that metadata.
    reader.setAutoTransform(true);
    if (!reader.canRead()) throw AvatarFileError("the chosen file is not a picture");
    const QSize size = reader.size();
    // Judged from the header, before decoding: 4000 × 3000 is large and is read as 400 × 300. Some
    // formats give no valid size here; those are measured after decoding instead.
    const bool large = size.isValid() && (size.width() > maxSide || size.height() > maxSide);
    // Decoders that can (JPEG) decode a large picture at the smaller size right away.
    if (large) reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    // Decoded in every case: a file whose header reads but whose data does not is no picture either.
    QImage image = reader.read();
    if (image.isNull()) throw AvatarFileError("the chosen file is not a picture");
    // A small picture keeps its original bytes, which avoids a second lossy compression.
    if (!large && image.width() <= maxSide && image.height() <= maxSide) return file;
    // Reached with an oversized image when the header gave no size.
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    const bool alpha = hasTransparency(image);
    QImageWriter writer(&target, alpha ? "png" : "jpeg");
    if (!alpha) {
        writer.setQuality(jpegQuality);
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (!writer.write(image)) throw AvatarFileError("the chosen picture cannot be stored");
    return out;
}

} // namespace

QCoro::Task<std::optional<QUrl>> FileDialogImagePicker::pickImage(ImageSource, int, int, int) {
    QPointer<FileDialogImagePicker> self(this);
    // Ask for the panel only once we are listening for its answer.
    auto reply = qCoro(this, &FileDialogImagePicker::finished);
    m_asking = true;
    emit openRequested();
    const auto [file, lost] = co_await std::move(reply);
    if (!self) co_return std::nullopt;
    if (lost) throw AvatarFileError("the picture panel did not answer");
    if (file.isEmpty()) co_return std::nullopt;
    co_return file;
}

QStringList FileDialogImagePicker::nameFilters() const {
    return {QStringLiteral("Képek (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.heic)")};
}

QUrl FileDialogImagePicker::startFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Falls back to the home folder when the platform names no pictures folder or the named one
    // does not exist.
    const QString folder = !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
    return QUrl::fromLocalFile(folder);
}

void FileDialogImagePicker::accept(const QUrl &file) { answer(file, false); }
void FileDialogImagePicker::reject() { answer(QUrl(), false); }
void FileDialogImagePicker::panelLost() { answer(QUrl(), true); }

void FileDialogImagePicker::answer(const QUrl &file, bool lost) {
    if (!m_asking) return;
    m_asking = false;
    emit finished(file, lost);
}

AvatarController::AvatarController(std::shared_ptr<TokenStorage> storage, AuthController *auth,
                                   std::shared_ptr<ImagePicker> picker, QObject *parent)
    : QObject(parent), m_storage(std::move(storage)), m_picker(std::move(picker)) {
    if (auth) connect(auth, &AuthController::stateChanged, this, [this] { build(); });
    build();
}

bool AvatarController::hasPicture() const {
    const auto *value = m_state.value();
    // Two layers have to be filled: the state must have a value, and that value must hold bytes,
    // since a finished load may also say "no picture".
    return value && value->has_value();
}

QByteArray AvatarController::picture() const {
    const auto *value = m_state.value();
    return value && value->has_value() ? **value : QByteArray();
}

void AvatarController::setState(State state) {
    m_state = std::move(state);
    emit changed();
}

QCoro::Task<void> AvatarController::build() {
    QPointer<AvatarController> self(this);
    // Numbers this load so that a late one can tell it was overtaken: if load 1 is still waiting
    // when load 2 starts, the counter is 2, and load 1 returns without touching the state.
    const quint64 generation = ++m_buildGeneration;
    if (!m_state.isLoading()) setState(m_state.refreshing());
    std::shared_ptr<TokenStorage> storage = m_storage;
    const std::optional<QString> text = co_await storage->readAvatar();
    // Gone, or a newer build has started since: that one decides.
    if (!self || generation != m_buildGeneration) co_return;
    std::optional<QByteArray> bytes;
    if (text && !text->isEmpty()) {
        // Text that is not valid Base64, or decodes to nothing, counts as no picture rather than
        // as an error.
        auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && !decoded.decoded.isEmpty()) bytes = decoded.decoded;
    }
    setState(State::data(bytes));
}

QCoro::Task<void> AvatarController::pick(ImageSource source) {
    QPointer<AvatarController> self(this);
    std::shared_ptr<ImagePicker> picker = m_picker;
    std::shared_ptr<TokenStorage> storage = m_storage;
    const std::optional<QUrl> file = co_await picker->pickImage(source, 400, 400, 70);
    // Its account signed out while the panel was open: nothing is kept for the next one.
    if (!file || !self) co_return;
    QFile input(file->isLocalFile() ? file->toLocalFile() : file->toString());
    if (!input.open(QIODevice::ReadOnly)) throw AvatarFileError("the chosen picture cannot be read");
    const QByteArray bytes = avatarBytes(input.readAll());
    co_await storage->saveAvatar(QString::fromLatin1(bytes.toBase64()));
    if (!self) co_return;
    setState(State::data(bytes));
}

void AvatarController::pickFromGallery() {
    // The pointer is a parameter and not a capture, because parameters are copied into the
    // coroutine's frame while captures would die with the temporary lambda at the first
    // suspension. Whatever pick() throws ends here as pickFailed, since nobody awaits this task.
    [](QPointer<AvatarController> self) -> QCoro::Task<void> {
        try {
            co_await self->pick(ImageSource::Gallery);
        } catch (...) {
            if (self) emit self->pickFailed();
        }
    }(this);
}

const Provider<ImagePicker> imagePickerProvider("imagePickerProvider", [](ProviderContainer &) {
    return std::shared_ptr<ImagePicker>(std::make_shared<FileDialogImagePicker>());
});
