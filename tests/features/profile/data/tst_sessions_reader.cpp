// moc reads raw strings as plain ones: keep quotes inside them unescaped.
// The sessions answer read from the parser's events must give what the document
// reader gives for the same bytes: the same sessions field by field, the same
// JsonTypeError, and "no sessions" for exactly the texts the JSON parser
// refuses. Each row is run through both readers and compared; the ids column
// also pins the outcome so that both cannot drift together.
#include "core/network/api_client.h"
#include "features/profile/data/profile_repository.h"
#include "features/profile/data/sessions_reader.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <ctime>

using nlohmann::ordered_json;

namespace {

const QByteArray kJson = "application/json";

// Puts the six compared fields of a session into one line, so that comparing two lists of lines
// compares the sessions field by field. The date goes in as its raw tick count, which shows the
// smallest difference. The arg() call with several texts replaces its markers in one pass, so a %2
// inside a device name is not expanded.
QString describe(const ActiveSession &s) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(s.id(), s.deviceName(), s.platform(), s.ipAddress(),
             s.lastSeen() ? QString::number(s.lastSeen()->time_since_epoch().count()) : QStringLiteral("-"),
             s.isCurrent() ? QStringLiteral("current") : QStringLiteral("other"));
}

// Turns either result of a reader into lines: one per session, or a single one with the error's
// text. read() is evaluated before the loop starts, so an error is not mixed with sessions.
// Exceptions of other types pass through and fail the test.
template <class Read>
QStringList outcome(Read read) {
    QStringList out;
    try {
        for (const ActiveSession &s : read()) out << describe(s);
    } catch (const JsonTypeError &e) {
        out << QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
    return out;
}

// The document reader's route: decode the whole body first, then pick the sessions out of the
// result.
QStringList reference(const QByteArray &body, const QByteArray &type) {
    return outcome([&] { return ProfileRepository::readSessions(decodeResponseBody(body, type)); });
}

QStringList streamed(const QByteArray &body, const QByteArray &type) {
    return outcome([&] { return sessions_reader::readAnswer(body, type); });
}

// Whether the streaming reader takes the text as JSON (a type error counts: the
// text parsed).
bool streamedIsJson(const QByteArray &body) {
    try {
        // An empty optional means the text was refused. The size is passed along because some
        // bodies contain NUL bytes, at which a plain C string would end.
        return sessions_reader::read(std::string_view(body.constData(), std::size_t(body.size()))).has_value();
    } catch (const JsonTypeError &) {
        return true;
    }
}

bool parserIsJson(const QByteArray &body) {
    // With exceptions switched off, the parser reports a refused text by returning a discarded
    // value.
    return !ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false).is_discarded();
}

// The ids of an outcome joined by commas, or "!" and the error.
QString idsOf(const QStringList &described) {
    // An error is recognised by the prefix that outcome() puts in front, and mid(7) cuts off its
    // seven characters.
    if (described.size() == 1 && described.first().startsWith(QStringLiteral("error: ")))
        return QStringLiteral("!") + described.first().mid(7);
    QStringList ids;
    // The id is the first part of a line made by describe(), so an id in the table must not
    // contain the separator itself.
    for (const QString &line : described) ids << line.section(u'|', 0, 0);
    return ids.join(u',');
}

// Wraps the inner text in the given number of lists: nested(2, "1") is [[1]].
QByteArray nested(int depth, const QByteArray &inner) {
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

// The development backend's shape, as in the benchmark.
QByteArray backendAnswer(int count) {
    ordered_json list = ordered_json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"id", "sess_" + std::to_string(i)},
                        {"device", "Pixel " + std::to_string(i % 9)},
                        {"platform", i % 2 ? "Linux" : "android"},
                        {"ip_address", "10.0.0." + std::to_string(i % 250)},
                        {"created_at", "2024-05-01T10:00:00.123456Z"},
                        {"last_seen", "2024-06-01T10:30:00.65432" + std::to_string(i % 10) + "Z"},
                        {"current", i == 0}});
    // An indent of one spreads the answer over many lines, so the reader also has to get past
    // white space between the tokens.
    return QByteArray::fromStdString(list.dump(1));
}

} // namespace

class TestSessionsReader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Dates without a zone are local: a zone with a shift makes a wrong reading show.
        qputenv("TZ", "Europe/Budapest");
        // The C library may go on using the zone it has already loaded until tzset() makes it read
        // TZ again.
        tzset();
    }

    // The json column says whether the parser accepts the body, which is not the same as finding
    // sessions in it: a plain number is accepted and gives none.
    void sameAsDocumentReader_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("ids");

        // An ids text of "" is empty but not null, so it does claim that there are no sessions; a
        // null QString() leaves the ids unchecked. A body given as a plain literal ends at its
        // first NUL byte, which is why the rows containing one build a QByteArray with its length.
        const auto row = [](const char *name, const QByteArray &body, bool json, const QString &ids,
                            const QByteArray &type = kJson) { QTest::newRow(name) << body << type << json << ids; };

        // Which list is read.
        row("bare array", R"([{"id":"a"},{"id":"b"}])", true, "a,b");
        row("sessions member", R"({"total":2,"sessions":[{"id":"s"}]})", true, "s");
        row("items member", R"({"items":[{"id":"i"}]})", true, "i");
        row("sessions before items", R"({"items":[{"id":"i"}],"sessions":[{"id":"s"}]})", true, "s");
        // An empty list is still a list, so items is not consulted; only a missing or null
        // sessions member leads there.
        row("empty sessions win", R"({"sessions":[],"items":[{"id":"i"}]})", true, "");
        row("null sessions fall to items", R"({"sessions":null,"items":[{"id":"i"}]})", true, "i");
        row("repeated sessions: the last counts", R"({"sessions":[{"id":"a"}],"sessions":[{"id":"b"}]})", true, "b");
        // The last sessions member counts even when it is null, so the list read before it has to
        // be dropped in favour of items.
        row("repeated sessions: a later null", R"({"sessions":[{"id":"a"}],"items":[{"id":"i"}],"sessions":null})",
            true, "i");
        // The wrong type of the first member does not matter once a later one replaces it, so a
        // streaming reader cannot report the error as soon as it sees the text.
        row("repeated sessions: a list mends a text", R"({"sessions":"x","sessions":[{"id":"b"}]})", true, "b");
        row("escaped member name", R"({"\u0073essions":[{"\u0069d":"e"}]})", true, "e");
        // Only a member of the outermost object counts as the list, so the reader has to keep
        // track of its depth.
        row("deeper sessions are not the list", R"({"data":{"sessions":[{"id":"x"}]}})", true, "");
        // Elements that are not objects are passed over without an error, and an object inside an
        // inner list is not taken for a session.
        row("non-objects skipped", R"([1,{"id":"x"},"t",null,[{"id":"in"}],{"id":"y"},true,-2.5e3])", true, "x,y");
        row("object without a list", R"({"total":3})", true, "");
        row("empty object", "{}", true, "");
        row("number", "42", true, "");
        // The body is one JSON text that happens to contain a list; it is not parsed a second
        // time.
        row("text", "\"[{\\\"id\\\":\\\"a\\\"}]\"", true, "");
        row("null", "null", true, "");
        row("empty body", "", false, "");
        row("only white space", " \n\t\r ", false, "");
        // The body is good JSON, but under text/plain it is not treated as such, so no sessions
        // come out although the json column is true.
        row("plain-text type", R"([{"id":"a"}])", true, "", "text/plain");
        row("problem+json type", R"([{"id":"a"}])", true, "a", "application/problem+json; charset=utf-8");

        // The list or a session of the wrong kind.
        row("sessions a text", R"({"sessions":"x","items":[]})", true, "!A válasz \"sessions\" mezője nem lista.");
        row("sessions an object", R"({"sessions":{"id":"a"}})", true, "!A válasz \"sessions\" mezője nem lista.");
        row("sessions false", R"({"sessions":false})", true, "!A válasz \"sessions\" mezője nem lista.");
        row("items a number", R"({"items":3})", true, "!A válasz \"items\" mezője nem lista.");
        row("current the number 1", R"([{"id":"a","current":true},{"id":"b","current":1}])", true,
            "!A munkamenet \"current\" mezője nem logikai érték.");
        row("null current falls to is_current", R"([{"current":null,"is_current":"igen"}])", true,
            "!A munkamenet \"is_current\" mezője nem logikai érték.");
        row("current an object", R"([{"current":{}}])", true, "!A munkamenet \"current\" mezője nem logikai érték.");
        // is_current is the fallback and current holds a value, so the 7 is not checked.
        row("good current hides a bad is_current", R"([{"id":"a","current":false,"is_current":7}])", true, "a");
        // The last of the repeated members decides about the error as well: the 1 is forgiven,
        // while the reverse order in the next row fails.
        row("repeated current: the good one last", R"([{"id":"a","current":1,"current":true}])", true, "a");
        row("repeated current: the bad one last", R"([{"id":"a","current":true,"current":"1"}])", true,
            "!A munkamenet \"current\" mezője nem logikai érték.");
        // A bad flag counts only if its list is the one chosen, and that is known at the end of
        // the outer object.
        row("bad flag in the list not chosen", R"({"sessions":[{"id":"s"}],"items":[{"current":0}]})", true, "s");
        // The missing bracket outweighs the bad flag: a text that is not JSON gives no sessions,
        // not a type error. The error therefore has to wait until the whole text has been read.
        row("bad flag, then the text breaks off", R"([{"current":1},{"id":"b"})", false, "");
        row("flag of a nested object is not read", R"([{"id":"a","meta":{"current":5}}])", true, "a");

        // Fields: fall-backs, repeated and null members, texts of other values.
        row("fields and their fall-backs",
            R"([{"session_id":"s1","model":"Pixel","os":"Android","ip":"1.2.3.4","last_active":1714557600,"is_current":true},{}])",
            true, "s1,");
        row("every device and date key",
            R"([{"id":"a","device_name":"n","user_agent":"u"},{"id":"b","user_agent":"u","updated_at":0},{"id":"c","device":1,"model":2,"last_seen":"2024-01-01","last_active":3}])",
            true, "a,b,c");
        row("null members are absent", R"([{"id":null,"session_id":"s","device":null,"model":"m","platform":null}])",
            true, "s");
        // Both members appear twice: the id becomes b, and the device ends as null, which counts
        // as absent and not as d1.
        row("repeated member: the last counts", R"([{"id":"a","device":"d1","id":"b","device":null}])", true, "b");
        // Numbers take the parser's text form, so -0 becomes 0 and 1E3 becomes 1000.0. The long
        // ones sit at the borders: 2^64 - 1 keeps its digits, while 2^64 no longer fits an integer
        // and turns into a double. The values with 18 and 19 digits cover the lengths just below
        // that border.
        row("numbers as text",
            R"([{"id":7},{"id":-7},{"id":-0},{"id":0},{"id":999999999999999999},{"id":-999999999999999999},{"id":1000000000000000000},{"id":-9223372036854775808},{"id":1.5},{"id":1E3},{"id":-1.25e-2},{"id":18446744073709551615},{"id":18446744073709551616},{"id":-9223372036854775809},{"id":123456789012345678901234567890}])",
            true,
            "7,-7,0,0,999999999999999999,-999999999999999999,1000000000000000000,-9223372036854775808,1.5,1000.0,-0."
            "0125,18446744073709551615,1.8446744073709552e+19,-9.223372036854776e+18,1.2345678901234568e+29");
        // A repeated key keeps its first place and takes its last value, so b comes out as 2 ahead
        // of a.
        row("other values as text",
            R"([{"id":true},{"id":false},{"id":{"b":1,"a":[1,"x"],"b":2}},{"id":[]},{"id":{}}])", true,
            "true,false,{\"b\":2,\"a\":[1,\"x\"]},[],{}");
        row("escapes in texts",
            "[{\"id\":\"\\u00e9\\n\\\"\\\\\\/\\b\\f\\r\\t\",\"device\":\"\\ud83d\\ude00 \\u0000x\"}]", true,
            QString::fromUtf8("é\n\"\\/\b\f\r\t"));
        row("UTF-8 texts", "[{\"id\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\x7f\",\"platform\":\"\xc3\x9cNIX\"}]", true,
            QString::fromUtf8("é€😀\x7f"));
        row("platform in lower case", R"([{"id":"a","platform":"MacOS"},{"id":"b","os":"WINDOWS"}])", true, "a,b");
        // The ids column pins just the names here; the dates themselves are compared through the
        // tick count that describe() writes.
        row("dates in their forms",
            R"([{"id":"iso","last_seen":"2024-05-01T10:00:00.000123Z"},{"id":"local","last_seen":"2024-05-01 10:00"},{"id":"secs","last_seen":1714557600},{"id":"neg ms","last_seen":-1714557600123},{"id":"minus zero","last_seen":-0},{"id":"ms","updated_at":1714557600123},{"id":"neg","last_seen":-86400},{"id":"frac","last_seen":1714557600.5},{"id":"bool","last_seen":true},{"id":"obj","last_seen":{"a":1}},{"id":"escaped","last_seen":"2024-05-01T10:00:00\u005a"},{"id":"far","updated_at":"+999999-01-01T00:00:00Z"},{"id":"huge","last_seen":18446744073709551615},{"id":"tiny","last_seen":-9223372036854775808},{"id":"garbage","last_seen":"tegnap"}])",
            true, "iso,local,secs,neg ms,minus zero,ms,neg,frac,bool,obj,escaped,far,huge,tiny,garbage");
        row("null date falls to the next", R"([{"id":"a","last_seen":null,"last_active":"2024-01-01T00:00:00Z"}])",
            true, "a");
        // The value is itself the id and would make an unwieldy expected text, so the ids are left
        // null and only the two readers are compared.
        row("deep value in a read field", R"([{"id":)" + nested(500, "1") + "}]", true, QString());
        // At 100,000 levels, a reader that called itself once per level could run out of stack,
        // even for a value it does not need.
        row("deep value in a skipped field", R"([{"id":"a","x":)" + nested(100000, "{\"a\":[]}") + "}]", true, "a");
        row("backend shape", backendAnswer(200), true, QString());

        // Texts the parser takes or refuses, in fields that are read and that are not.
        row("byte-order mark", "\xef\xbb\xbf[{\"id\":\"a\"}]", true, "a");
        row("broken byte-order mark", "\xef\xbb[{\"id\":\"a\"}]", false, "");
        row("byte-order mark after space", " \xef\xbb\xbf[]", false, "");
        row("white space everywhere", " \r\n\t{ \"sessions\" : [ { \"id\" : \"a\" , \"current\" : true } , 1 ] } \n",
            true, "a");
        // The length of 21 is made up of 12 bytes of list, the NUL and the 8 bytes after it. The
        // parser takes the NUL as the end of the text, so what follows is not looked at.
        row("NUL byte after the value ends the text", QByteArray("[{\"id\":\"a\"}]\0 garbage", 21), true, "a");
        row("NUL byte inside the list", QByteArray("[{\"id\":\"a\"},\0]", 14), false, "");
        row("NUL byte inside a text", QByteArray("[{\"id\":\"a\0\"}]", 13), false, "");
        row("raw tab inside a text", "[{\"x\":\"a\tb\",\"id\":\"a\"}]", false, "");
        row("trailing comma in the list", R"([{"id":"a"},])", false, "");
        row("trailing comma in a session", R"([{"id":"a",}])", false, "");
        row("missing colon", R"([{"id" "a"}])", false, "");
        row("name not a text", R"([{id:"a"}])", false, "");
        row("mismatched brackets", R"([{"id":"a","x":[1}]}])", false, "");
        row("second value", R"([{"id":"a"}] [])", false, "");
        row("unclosed text", "[{\"id\":\"a", false, "");
        row("unclosed list", R"([{"id":"a"})", false, "");
        row("comment", "[/* */{\"id\":\"a\"}]", false, "");
        row("leading zero", R"([{"id":"a","x":01}])", false, "");
        row("lone minus", R"([{"id":"a","x":-}])", false, "");
        row("fraction without digits", R"([{"id":"a","x":1.}])", false, "");
        row("exponent without digits", R"([{"id":"a","x":1e+}])", false, "");
        row("plus sign", R"([{"id":"a","x":+1}])", false, "");
        // A number too large for a double makes the parser refuse the whole text, so the range has
        // to be checked in fields that are otherwise skipped.
        row("number beyond a double (skipped)", R"([{"id":"a","x":1e400}])", false, "");
        row("integer beyond a double (skipped)", "[{\"id\":\"a\",\"x\":1" + QByteArray(400, '0') + "}]", false, "");
        row("number beyond a double (read)", R"([{"id":-1e309}])", false, "");
        // Too small is not an error: the value becomes zero and the text is accepted.
        row("number below the smallest double", R"([{"id":"a","x":1e-400}])", true, "a");
        row("literals", R"([{"id":"a","x":[true,false,null]}])", true, "a");
        row("short literal", R"([{"id":"a","x":tru}])", false, "");
        row("literal too long", R"([{"id":"a","x":nulll}])", false, "");
        row("literal in capitals", R"([{"id":"a","x":True}])", false, "");
        // The bytes C0 AF would encode a slash in two bytes where one is enough, which UTF-8
        // forbids; skipped texts have to be checked for this as well.
        row("overlong UTF-8", "[{\"id\":\"a\",\"x\":\"\xc0\xaf\"}]", false, "");
        row("overlong three-byte UTF-8", "[{\"id\":\"a\",\"x\":\"\xe0\x80\xaf\"}]", false, "");
        row("overlong four-byte UTF-8", "[{\"id\":\"\xf0\x80\x80\xaf\"}]", false, "");
        row("UTF-8 surrogate", "[{\"id\":\"\xed\xa0\x80\"}]", false, "");
        row("UTF-8 beyond U+10FFFF", "[{\"id\":\"\xf4\x90\x80\x80\"}]", false, "");
        row("UTF-8 lead byte F5", "[{\"id\":\"a\",\"x\":\"\xf5\x80\x80\x80\"}]", false, "");
        row("UTF-8 cut short", "[{\"id\":\"\xe2\x82\"}]", false, "");
        row("UTF-8 continuation alone", "[{\"id\":\"\x80\"}]", false, "");
        row("lone high surrogate escape", R"([{"id":"\ud800"}])", false, "");
        row("high surrogate before a letter", R"([{"id":"a","x":"\ud800\u0041"}])", false, "");
        row("lone low surrogate escape", R"([{"id":"a","x":"\udc00"}])", false, "");
        row("unknown escape", R"([{"id":"\x41"}])", false, "");
        row("bad hex digit", R"([{"id":"a","x":"\u12G4"}])", false, "");
        row("escaped name cut short", R"([{"\u00":"a"}])", false, "");
    }

    void sameAsDocumentReader() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, json);
        QFETCH(QString, ids);

        // The parser's verdict is compared with the column first, so a wrong row fails here and is
        // not mistaken for a difference between the readers.
        QCOMPARE(parserIsJson(body), json); // the row says what the parser does
        QCOMPARE(streamedIsJson(body), json);
        const QStringList expected = reference(body, contentType);
        QCOMPARE(streamed(body, contentType), expected);
        // The ids are taken from the reference outcome, which the line above has just found equal
        // to the streamed one, so a single check pins both.
        if (!ids.isNull()) QCOMPARE(idsOf(expected), ids);
    }

    // The fuzzer's seeds, as the fuzzer reads them (a selector byte, then the
    // answer) and whole.
    void sameOnTheFuzzSeeds() {
        const QDir dir(QStringLiteral(VC_FUZZ_SEEDS_DIR));
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        // With a wrong or empty directory the loop would do nothing and the test would pass
        // without having compared anything.
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray seed = file.readAll();
            // mid(1) leaves out the selector byte. The whole seed is tried too, which adds a text
            // with one more byte in front.
            for (const QByteArray &body : {seed, seed.mid(1)}) {
                // Compared separately, because a refused text and an answer without sessions both
                // give an empty outcome in the next comparison.
                QCOMPARE(streamedIsJson(body), parserIsJson(body));
                QCOMPARE(streamed(body, kJson), reference(body, kJson));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSessionsReader)
#include "tst_sessions_reader.moc"
