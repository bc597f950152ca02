/*
 * Holds the texts sent to users as plain constants, so JSON errors and HTML pages share one
 * wording. They are UTF-8 literals without placeholders: numbers inside them are typed out and do
 * not follow the limits in the code. Being inline constexpr, they can be included in many source
 * files without duplicate definitions.
 */
#pragma once
// The backend's own Hungarian texts, as the client shows them.

namespace devserver::text {

// Does not say which of the two was wrong, so the answer does not show whether the address has an
// account.
inline constexpr const char *kBadCredentials = "Hibás email vagy jelszó.";
inline constexpr const char *kNotConfirmed =
    "Az email címed még nincs megerősítve. Nyisd meg a megerősítő levélben kapott linket.";
inline constexpr const char *kTwoFactorRequired =
    "Add meg a hitelesítő alkalmazásban látható 6 jegyű kódot vagy egy tartalék kódot.";
inline constexpr const char *kTwoFactorInvalid = "Érvénytelen hitelesítő kód.";
inline constexpr const char *kTooManyAttempts = "Túl sok sikertelen bejelentkezési kísérlet. Próbáld újra később.";
inline constexpr const char *kMissingToken = "Hiányzó hozzáférési token. Jelentkezz be.";
inline constexpr const char *kInvalidToken = "A munkamenet lejárt vagy érvénytelen. Jelentkezz be újra.";
// parseObject uses this for a body that cannot be parsed, and the next text for valid JSON of
// another kind, such as [1].
inline constexpr const char *kNotJson = "A kérés törzse nem érvényes JSON.";
inline constexpr const char *kNotObject = "A kérés törzsének JSON objektumnak kell lennie.";
inline constexpr const char *kNotFound = "A kért erőforrás nem található.";
inline constexpr const char *kTooLarge = "A kérés törzse túl nagy.";
inline constexpr const char *kBadRequest = "Hibás kérés.";
inline constexpr const char *kServerError = "Belső szerverhiba.";
inline constexpr const char *kEmailTaken = "Ezzel az email címmel már regisztráltak.";
inline constexpr const char *kEmailTakenField = "Ez az email cím már foglalt.";
// Used for a field of any other JSON type, such as 5 or true; null counts as missing instead.
inline constexpr const char *kNotText = "Szöveges értéket vártunk.";
// Covers an absent or null field as well as one holding only blanks.
inline constexpr const char *kEmailMissing = "Add meg az email címed.";
inline constexpr const char *kEmailInvalid = "Érvénytelen email cím.";
inline constexpr const char *kPasswordMissing = "Add meg a jelszót.";
// The 8 repeats kMinPasswordLength and the minlength in the reset form; change all three together.
inline constexpr const char *kPasswordShort = "Legalább 8 karakter szükséges.";
// The limit is in bytes, as kMaxPasswordBytes is, so accented letters use it up faster than plain
// ones.
inline constexpr const char *kPasswordLong = "A jelszó legfeljebb 1024 bájt lehet.";
inline constexpr const char *kPasswordsDiffer = "A két jelszó nem egyezik.";
inline constexpr const char *kNameMissing = "A név kötelező.";
// The 200 must match kMaxNameBytes, which is compared with the trimmed name.
inline constexpr const char *kNameLong = "A név legfeljebb 200 bájt lehet.";
// Also serves as the message for an absent code, so it tells what to enter in both cases.
inline constexpr const char *kCodeFormat = "A kód 6 számjegyből áll.";
inline constexpr const char *kCurrentPasswordWrong = "A jelenlegi jelszó hibás.";
inline constexpr const char *kPasswordChanged = "A jelszavad megváltozott.";
inline constexpr const char *kSameEmail = "Ez már a jelenlegi email címed.";
inline constexpr const char *kEmailChangeSent =
    "Elküldtük a megerősítő linket az új email címre. A cím a megerősítés után változik meg.";
inline constexpr const char *kRegistered = "Sikeres regisztráció. Elküldtük a megerősítő linket az email címedre.";
// Worded conditionally, so the same answer fits whether or not the address has an account.
inline constexpr const char *kResetSent =
    "Ha létezik fiók ezzel az email címmel, elküldtük rá a jelszó-visszaállító linket.";
inline constexpr const char *kTwoFactorAlreadyOn = "A kétlépcsős hitelesítés már be van kapcsolva.";
inline constexpr const char *kTwoFactorOff = "A kétlépcsős hitelesítés nincs bekapcsolva.";
inline constexpr const char *kNoPendingSetup = "Előbb kérj új beállítási kulcsot.";
inline constexpr const char *kCodeWrong = "Érvénytelen kód.";
inline constexpr const char *kTwoFactorEnabled = "A kétlépcsős hitelesítés bekapcsolva.";
inline constexpr const char *kTwoFactorDisabled = "A kétlépcsős hitelesítés kikapcsolva.";
inline constexpr const char *kSessionNotFound = "A munkamenet nem található.";
inline constexpr const char *kSessionRevoked = "Munkamenet kijelentkeztetve.";
inline constexpr const char *kOthersRevoked = "Minden más munkamenet kijelentkeztetve.";
// Sent with status 403 by the outbox route when the request comes from another machine.
inline constexpr const char *kLoopbackOnly = "Ez a végpont csak a helyi gépről érhető el.";

} // namespace devserver::text
