#pragma once

#include "core/router/app_router.h"
#include "features/profile/application/avatar_controller.h"
#include "features/profile/application/profile_controller.h"
#include "features/profile/application/sessions_controller.h"
#include "features/profile/application/signed_in_account.h"

#include <QtQml/qqml.h>

// The core types the profile's views (and the window) see, declared here as
// their libraries know nothing of QML.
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

// The router: its transitions (AppRouter.Push ...) and the way back.
struct AppRouterForeign {
    Q_GADGET
    QML_FOREIGN(AppRouter)
    QML_NAMED_ELEMENT(AppRouter)
    QML_UNCREATABLE("reached through App")
};

// What belongs to the signed-in account, reached through ProfileServices.account.
struct SignedInAccountForeign {
    Q_GADGET
    QML_FOREIGN(SignedInAccount)
    QML_NAMED_ELEMENT(SignedInAccount)
    QML_UNCREATABLE("reached through ProfileServices.account")
};

struct ProfileControllerForeign {
    Q_GADGET
    QML_FOREIGN(ProfileController)
    QML_NAMED_ELEMENT(ProfileController)
    QML_UNCREATABLE("reached through SignedInAccount")
};

struct SessionsControllerForeign {
    Q_GADGET
    QML_FOREIGN(SessionsController)
    QML_NAMED_ELEMENT(SessionsController)
    QML_UNCREATABLE("reached through SignedInAccount")
};
