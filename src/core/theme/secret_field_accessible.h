#pragma once

// What assistive technology reads from the design system's secret fields.
// Qt 6.4 gives a password field no accessible name at all (its attached name
// is blanked while the echo mode hides the text) yet hands the hidden text
// itself to anyone on the accessibility bus. A text field that carries the
// property `accessibleLabel` (the design system's InputField) gets this interface instead: its label as the
// name, and one bullet per character as its text while the text is hidden.

class QObject;

void installSecretFieldAccessibility();
