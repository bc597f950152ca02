#pragma once

#include <QString>

// Puts `text` on the clipboard as plain text only, marked as a secret
// (x-kde-passwordManagerHint: secret) so that clipboard managers keep it out
// of their history. For the two-factor key and the recovery codes.
void copySecretToClipboard(const QString &text);
