#pragma once

class QObject;

// A popup of Qt's file panel (shown where no desktop file dialog answers) is
// kept inside its window: the 600 px panel was cut off in a narrow window.
// Every popup among `dialog`'s objects gets at least `margin` to the edges,
// which lets the popup shrink to the window.
void fitFilePanel(QObject *dialog, double margin = 12);
