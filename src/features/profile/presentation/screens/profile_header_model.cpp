/*
 * Supplies the profile header with its name, its "member since" line and its avatar, and starts
 * the picking of a new picture. Values come either from the properties set on it or from the
 * account's profile, whose state changes are passed on as this model's own change signal. Clearing
 * the account drops the profile but sends no change signal.
 */
#include "features/profile/presentation/screens/profile_header_model.h"

#include "features/profile/application/avatar_controller.h"
#include "features/profile/application/profile_controller.h"
#include "features/profile/application/signed_in_account.h"

#include <ctime>

ProfileHeaderModel::ProfileHeaderModel(QObject *parent) : QObject(parent) {}

ProfileHeaderModel::~ProfileHeaderModel() = default;

void ProfileHeaderModel::setAccount(SignedInAccount *account) {
    if (account == m_account) return;
    if (m_profile) disconnect(m_profile, nullptr, this, nullptr);
    m_account = account;
    m_profile = account ? account->profile() : nullptr;
    if (m_profile) connect(m_profile, &ProfileController::stateChanged, this, &ProfileHeaderModel::changed);
    if (!account) return; // signed out: the leaving page keeps what it shows
    // Fills only an empty place: an avatar set earlier is not replaced by the account's.
    if (!m_avatar) m_avatar = account->avatar();
    emit changed();
}

void ProfileHeaderModel::setFullName(const QString &fullName) {
    if (fullName == m_fullName) return;
    m_fullName = fullName;
    emit changed();
}

void ProfileHeaderModel::setCreatedAt(const QDateTime &createdAt) {
    // Recorded even when the value is equal or invalid: from then on memberSince() uses this date
    // alone and no longer falls back to the profile's user.
    m_createdAtSet = true;
    if (createdAt == m_createdAt && createdAt.isValid() == m_createdAt.isValid()) return;
    m_createdAt = createdAt;
    emit changed();
}

AvatarController *ProfileHeaderModel::avatar() const { return m_avatar; }

void ProfileHeaderModel::setAvatar(AvatarController *avatar) {
    if (avatar == m_avatar) return;
    m_avatar = avatar;
    emit changed();
}

QString ProfileHeaderModel::sampleName() { return QStringLiteral("Szabó Eszter"); }

QString ProfileHeaderModel::headerName(const QString &fullName) {
    // Trimming serves only the test: a name of blanks gives the sample, while " Anna " is returned
    // with its spaces.
    return fullName.trimmed().isEmpty() ? sampleName() : fullName;
}

QString ProfileHeaderModel::memberSinceText(const std::optional<TimePoint> &createdAt) {
    if (!createdAt) return QString();
    // Floor rounds down before 1970 too: half a second before the epoch becomes -1, not 0, and so
    // stays in 1969 (in UTC).
    const std::time_t seconds =
        std::time_t(std::chrono::floor<std::chrono::seconds>(createdAt->time_since_epoch()).count());
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return QString();
    // tm_year counts from 1900, so 124 gives "Tag 2024. óta".
    return QStringLiteral("Tag %1. óta").arg(local.tm_year + 1900);
}

QString ProfileHeaderModel::memberSince() const {
    if (!m_createdAtSet) {
        const User *user = m_profile ? m_profile->state().value() : nullptr;
        return user ? memberSinceText(user->createdAt()) : QString();
    }
    if (!m_createdAt.isValid()) return QString();
    return memberSinceText(TimePoint(std::chrono::milliseconds(m_createdAt.toMSecsSinceEpoch())));
}

void ProfileHeaderModel::pick(QObject *snackHost) {
    if (!m_avatar) return;
    // The page's host, taken before the panel opens: the message still shows
    // there if this header has been rebuilt meanwhile.
    [](QPointer<AvatarController> avatar, QPointer<QObject> host) -> QCoro::Task<void> {
        // Avatar and host are parameters, not captures: parameters are copied into the coroutine
        // frame, while captures would vanish with the temporary lambda at the first suspension.
        try {
            co_await avatar->pick(ImageSource::Gallery);
        } catch (...) {
            // The host may have gone during the wait; the failure then passes without a message.
            if (host)
                QMetaObject::invokeMethod(host, "enqueueMessage",
                                          Q_ARG(QVariant, QVariant(QStringLiteral("Nem sikerült betölteni a képet."))));
        }
    }(m_avatar, snackHost);
}
