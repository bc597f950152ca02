// The public-IP answers on any bytes. Properties: the JSON service's address is
// the `ip` text of an object body exactly as written, and nothing else gives
// one; the text service's address is the body without surrounding blanks; every
// address either gives is one that QHostAddress reads as IPv4 or IPv6.

#include "core/device/network_info_service.h"
#include "fuzz_support.h"

#include <QHostAddress>

namespace {

bool isAddress(const QString &text) {
    QHostAddress address;
    return address.setAddress(text) &&
           (address.protocol() == QAbstractSocket::IPv4Protocol || address.protocol() == QAbstractSocket::IPv6Protocol);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray body = fuzz::bytes(data, size);

    const auto fromJson = NetworkInfoService::ipFromJsonBody(body);
    const auto parsed = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
    const bool hasIp =
        !parsed.is_discarded() && parsed.is_object() && parsed.contains("ip") && parsed["ip"].is_string();
    if (fromJson) {
        FUZZ_CHECK(hasIp);
        FUZZ_CHECK(fromJson->toStdString() == parsed["ip"].get<std::string>());
        FUZZ_CHECK(isAddress(*fromJson));
    }

    const auto fromText = NetworkInfoService::ipFromTextBody(body);
    if (fromText) {
        FUZZ_CHECK(*fromText == QString::fromUtf8(body).trimmed());
        FUZZ_CHECK(isAddress(*fromText));
    }
    return 0;
}
