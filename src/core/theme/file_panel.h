#pragma once

class QObject;

// A popup of Qt's file panel (shown where no desktop file dialog answers) is
// kept inside its window: the 600 px panel was cut off in a narrow window.
// Every popup among `dialog`'s objects gets at least `margin` to the edges,
// which lets the popup shrink to the window.
void fitFilePanel(QObject *dialog, double margin = 12);

// A save panel of Qt's own keeps the file name typed or proposed when a
// folder becomes the selection (moving up a folder selects the one left):
// Qt 6.4 would put the folder's name in the name field. Call once the panel
// has its proposed file.
void keepSaveFileName(QObject *dialog);
