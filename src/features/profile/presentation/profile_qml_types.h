#pragma once

#include "features/profile/application/avatar_controller.h"

#include <QtQml/qqml.h>

// The profile core's types as QML sees them (the core library knows nothing of QML).
struct AvatarControllerForeign {
    Q_GADGET
    QML_FOREIGN(AvatarController)
    QML_NAMED_ELEMENT(AvatarController)
    QML_UNCREATABLE("reached through App")
};

struct FileDialogImagePickerForeign {
    Q_GADGET
    QML_FOREIGN(FileDialogImagePicker)
    QML_NAMED_ELEMENT(FileDialogImagePicker)
    QML_UNCREATABLE("reached through App")
};
