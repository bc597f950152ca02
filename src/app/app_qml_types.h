#pragma once

#include "core/router/app_router.h"

#include <QtQml/qqml.h>

// The router as QML sees it: its transitions (AppRouter.Push ...) for the
// window; the router library itself knows nothing of QML.
struct AppRouterForeign {
    Q_GADGET
    QML_FOREIGN(AppRouter)
    QML_NAMED_ELEMENT(AppRouter)
    QML_UNCREATABLE("reached through App")
};
