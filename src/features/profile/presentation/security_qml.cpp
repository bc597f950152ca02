/*
 * Binds seven C++ classes to QML names under one module URI, version 1.0, so QML that imports the
 * module can use them. The calls do not depend on each other's order, but they have to run before
 * QML using these names is loaded.
 */
#include "features/profile/presentation/security_qml.h"

#include "features/profile/presentation/screens/profile_header_model.h"
#include "features/profile/presentation/widgets/qr_code_view.h"
#include "features/profile/presentation/widgets/session_list_model.h"
#include "features/profile/presentation/widgets/sessions_section_model.h"
#include "features/profile/presentation/widgets/two_factor_dialog_model.h"
#include "features/profile/presentation/widgets/view_activity.h"

#include <QtQml>

void registerSecurityQmlTypes() {
    constexpr const char *uri = "Veltrin.Core";
    qmlRegisterType<QrCodeView>(uri, 1, 0, "QrCodeView");
    qmlRegisterType<ViewActivity>(uri, 1, 0, "ViewActivity");
    qmlRegisterType<ProfileHeaderModel>(uri, 1, 0, "ProfileHeaderModel");
    qmlRegisterType<TwoFactorSetupModel>(uri, 1, 0, "TwoFactorSetupModel");
    qmlRegisterType<TwoFactorDisableModel>(uri, 1, 0, "TwoFactorDisableModel");
    qmlRegisterType<SessionsSectionModel>(uri, 1, 0, "SessionsSectionModel");
    // QML can name this type, and so its Role values, but creating one there fails with this text.
    qmlRegisterUncreatableType<SessionListModel>(uri, 1, 0, "SessionListModel", QStringLiteral("made by SessionsSectionModel"));
}
