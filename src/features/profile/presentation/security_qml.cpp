#include "features/profile/presentation/security_qml.h"

#include "features/profile/presentation/widgets/qr_code_view.h"

#include <QtQml>

void registerSecurityQmlTypes() {
    constexpr const char *uri = "Veltrin.Core";
    qmlRegisterType<QrCodeView>(uri, 1, 0, "QrCodeView");
}
