// fromClientError on any kind of failure, any status and any answer bytes under
// any Content-Type (decoded the way the client decodes answers). Properties: it
// never throws; transport failures give their fixed message without status;
// an answer's status is always kept; a body that is not an object gives the
// default message and no field messages; field messages exist exactly when
// `errors` is an object, one per member; a 401 never shows the default message.

#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "fuzz_support.h"

#include <iterator>

namespace {

const char *const kContentTypes[] = {
    "application/json",
    "application/problem+json",
    "application/json; charset=utf-8",
    "text/html; charset=iso-8859-1",
    "text/plain",
    "",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // kind, answered?, status (two bytes), Content-Type (an index, or 255 and a line), body.
    fuzz::Input in(data, size);
    using Kind = ApiClientError::Kind;
    const auto kind = Kind(in.byte() % (int(Kind::Unknown) + 1));
    const bool answered = in.byte() & 1;
    const int status = (in.byte() | in.byte() << 8) % 1000;
    const std::uint8_t typeIndex = in.byte();
    const std::string contentType = typeIndex == 255 ? in.line() : kContentTypes[typeIndex % std::size(kContentTypes)];
    const std::string body = in.rest();

    std::optional<ApiResponse> response;
    if (answered) {
        ApiResponse r;
        r.status = status;
        r.data = decodeResponseBody(QByteArray::fromStdString(body), QByteArray::fromStdString(contentType));
        response = r;
    }
    const ApiClientError error(kind, ApiRequest("GET", QStringLiteral("/auth/me")), response);

    std::optional<ApiException> mapped;
    try {
        mapped = ApiException::fromClientError(error);
    } catch (...) {
        FUZZ_CHECK(!"fromClientError threw");
    }
    const ApiException &e = *mapped;
    FUZZ_CHECK(!e.message().isNull());
    // what() is the message in UTF-8 (up to a NUL it may hold).
    FUZZ_CHECK(QString::fromUtf8(e.what()) == e.message().left(e.message().indexOf(QChar(0))));

    switch (kind) {
    case Kind::ConnectTimeout:
    case Kind::SendTimeout:
    case Kind::ReceiveTimeout:
        FUZZ_CHECK(e.message() == ApiException::timeoutMessage());
        FUZZ_CHECK(!e.statusCode() && !e.errors());
        return 0;
    case Kind::BadCertificate:
        FUZZ_CHECK(e.message() == ApiException::badCertificateMessage());
        FUZZ_CHECK(!e.statusCode() && !e.errors());
        return 0;
    case Kind::Cancelled:
        FUZZ_CHECK(e.message() == ApiException::cancelledMessage());
        FUZZ_CHECK(!e.statusCode() && !e.errors());
        return 0;
    case Kind::ConnectionError:
        FUZZ_CHECK(e.message() == ApiException::connectionFailedMessage());
        FUZZ_CHECK(!e.statusCode() && !e.errors());
        return 0;
    case Kind::BadResponse:
    case Kind::Unknown: break;
    }
    if (!response) {
        FUZZ_CHECK(e.message() == ApiException::unknownMessage());
        FUZZ_CHECK(!e.statusCode() && !e.errors());
        return 0;
    }
    FUZZ_CHECK(e.statusCode() == status);
    const nlohmann::ordered_json &decoded = response->data;
    if (!decoded.is_object()) {
        FUZZ_CHECK(e.message() == ApiException::unknownMessage());
        FUZZ_CHECK(!e.errors());
        return 0;
    }
    const auto errors = decoded.find("errors");
    const bool hasFields = errors != decoded.end() && errors->is_object();
    FUZZ_CHECK(e.errors().has_value() == hasFields);
    if (hasFields) FUZZ_CHECK(e.errors()->size() == qsizetype(errors->size()));
    if (status == 401) FUZZ_CHECK(e.message() != ApiException::unknownMessage());
    const auto detail = decoded.find("detail");
    if (detail != decoded.end() && detail->is_string())
        FUZZ_CHECK(e.message() == QString::fromStdString(detail->get<std::string>()));
    return 0;
}
