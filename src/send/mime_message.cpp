// Our own MIME writer: Japanese header words and body as mail programs expect them.
#include "send/mime_message.h"

#include <QRandomGenerator>
#include <algorithm>
#include <iconv.h>

namespace mime {

namespace {

constexpr int lineLimit = 76;
constexpr int wordLimit = 75;
constexpr int bodyLineLimit = 998;

const QByteArray& wordPrefix(Charset cs) {
    static const QByteArray iso = "=?ISO-2022-JP?B?", utf = "=?UTF-8?B?";
    return cs == Charset::Iso2022Jp ? iso : utf;
}

QByteArray charsetBytes(Charset cs, QStringView text) {
    if (cs == Charset::Iso2022Jp) return toIso2022Jp(text).value_or(QByteArray());
    return text.toUtf8();
}

QByteArray encodedWord(Charset cs, QStringView text) {
    return wordPrefix(cs) + charsetBytes(cs, text).toBase64() + "?=";
}

QByteArray base64Lines(const QByteArray& bytes) {
    const QByteArray b64 = bytes.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += lineLimit)
        out += b64.mid(i, lineLimit) + "\r\n";
    return out;
}

bool isAtext(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           QStringView(u"!#$%&'*+-/=?^_`{|}~").contains(QChar(c));
}

// Text that reads back the same without encoding: printable ASCII words with single blanks
// between them, and nothing a decoder could take for an encoded word.
bool isPlain(QStringView text, bool atomsOnly) {
    if (text.isEmpty() || text.startsWith(u' ') || text.endsWith(u' ')) return false;
    if (text.contains(u"  ") || text.contains(u"=?")) return false;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c > 0x7E) return false;
        if (atomsOnly && c != u' ' && !isAtext(c)) return false;
    }
    return true;
}

qsizetype nextCodePoint(QStringView text, qsizetype i) {
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? i + 2
                                                                                            : i + 1;
}

// Builds one header field token by token, folding before a token that would pass the limit.
class FieldWriter {
public:
    explicit FieldWriter(const QByteArray& name)
        : out_(name + ":")
        , lineLength_(out_.size()) {}

    void put(const QByteArray& token) {
        if (!first_ && lineLength_ + 1 + token.size() > lineLimit) fold();
        out_ += ' ';
        out_ += token;
        lineLength_ += 1 + token.size();
        first_ = false;
    }

    // Encoded words, each filled as far as the room left on its line allows.
    void putWords(Charset cs, QStringView text) {
        qsizetype start = 0;
        while (start < text.size()) {
            const int room = qMin(wordLimit, lineLimit - lineLength_ - 1);
            qsizetype end = -1;
            for (qsizetype next = nextCodePoint(text, start);; next = nextCodePoint(text, next)) {
                if (encodedWord(cs, text.mid(start, next - start)).size() > room) break;
                end = next;
                if (next >= text.size()) break;
            }
            if (end < 0) {
                fold();
                continue;
            }
            out_ += ' ';
            const QByteArray word = encodedWord(cs, text.mid(start, end - start));
            out_ += word;
            lineLength_ += 1 + word.size();
            first_ = false;
            start = end;
        }
    }

    QByteArray result() const { return out_; }

private:
    void fold() {
        out_ += "\r\n";
        lineLength_ = 0;
    }

    QByteArray out_;
    int lineLength_;
    bool first_ = true;
};

} // namespace

QString jisForms(QString text) {
    static constexpr std::pair<char16_t, char16_t> twins[] = {
        {u'\uFF5E', u'\u301C'}, {u'\u2225', u'\u2016'}, {u'\uFF0D', u'\u2212'},
        {u'\uFFE0', u'\u00A2'}, {u'\uFFE1', u'\u00A3'}, {u'\uFFE2', u'\u00AC'}};
    for (QChar& ch : text)
        for (const auto& [cp932Form, jisForm] : twins)
            if (ch == QChar(cp932Form)) ch = QChar(jisForm);
    return text;
}

std::optional<QByteArray> toIso2022Jp(QStringView text) {
    // Escape and shift bytes of our own would derail the receiver's decoder.
    for (QChar c : text)
        if (c == u'\x1b' || c == u'\x0e' || c == u'\x0f') return std::nullopt;
    QByteArray in = text.toUtf8();
    iconv_t cd = iconv_open("ISO-2022-JP", "UTF-8");
    if (cd == iconv_t(-1)) return std::nullopt;
    QByteArray out(in.size() * 4 + 8, '\0');
    char* inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == 0;
    // The flush writes the return to ASCII.
    ok = ok && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    if (out.contains("\x1b(I")) return std::nullopt; // half-width katakana have no place here
    return out;
}

Charset charsetFor(QStringView text) {
    return toIso2022Jp(text) ? Charset::Iso2022Jp : Charset::Utf8;
}

QByteArray unstructuredField(const QByteArray& name, const QString& value) {
    const QString text = jisForms(value);
    if (text.isEmpty()) return name + ":";
    if (isPlain(text, false) && name.size() + 2 + text.size() <= lineLimit)
        return name + ": " + text.toLatin1();
    FieldWriter w(name);
    w.putWords(charsetFor(text), text);
    return w.result();
}

QByteArray mailboxField(const QByteArray& name, const QString& displayName,
                        const QString& address) {
    const QString text = jisForms(displayName);
    if (text.isEmpty()) return name + ": " + address.toLatin1();
    FieldWriter w(name);
    // A word too long to fold onto a line of its own goes out encoded, where it can be split.
    const QStringList atoms = text.split(u' ');
    const bool eachAtomFolds = std::all_of(atoms.begin(), atoms.end(), [&](const QString& a) {
        return name.size() + 2 + a.size() <= lineLimit;
    });
    if (isPlain(text, true) && eachAtomFolds) {
        for (const QString& atom : atoms)
            w.put(atom.toLatin1());
    } else {
        w.putWords(charsetFor(text), text);
    }
    w.put("<" + address.toLatin1() + ">");
    return w.result();
}

QByteArray addressListField(const QByteArray& name, const QStringList& addresses) {
    FieldWriter w(name);
    for (qsizetype i = 0; i < addresses.size(); ++i)
        w.put(addresses[i].toLatin1() + (i + 1 < addresses.size() ? "," : ""));
    return w.result();
}

QByteArray dateValue(const QDateTime& time) {
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = time.date();
    const QTime t = time.time();
    const int offset = time.offsetFromUtc() / 60;
    const int absOffset = offset < 0 ? -offset : offset;
    return QString::asprintf("%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", days[d.dayOfWeek() - 1],
                             d.day(), months[d.month() - 1], d.year(), t.hour(), t.minute(),
                             t.second(), offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60)
        .toLatin1();
}

Body encodeBody(const QString& text) {
    QString t = jisForms(text);
    // Every line break goes out as CR LF, a lone CR or LF too.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    const QStringList lines = t.split(u'\n');

    QByteArray iso;
    bool fits = true, longLine = false;
    for (const QString& line : lines) {
        const auto bytes = toIso2022Jp(line);
        if (!bytes) {
            fits = false;
            break;
        }
        longLine = longLine || bytes->size() > bodyLineLimit;
        iso += *bytes + "\r\n";
    }
    if (fits) {
        if (longLine) return {Charset::Iso2022Jp, "base64", base64Lines(iso)};
        return {Charset::Iso2022Jp, "7bit", iso};
    }
    QByteArray utf;
    for (const QString& line : lines)
        utf += line.toUtf8() + "\r\n";
    return {Charset::Utf8, "base64", base64Lines(utf)};
}

QByteArray compose(const Message& m) {
    QByteArray out;
    const auto add = [&out](const QByteArray& field) { out += field + "\r\n"; };
    add("Date: " + dateValue(m.date));
    add(mailboxField("From", m.fromName, m.fromAddress));
    if (!m.replyTo.isEmpty()) add(addressListField("Reply-To", {m.replyTo}));
    add(addressListField("To", m.to));
    add(unstructuredField("Subject", m.subject));
    add("Message-ID: <" + m.messageId.toLatin1() + ">");
    add("MIME-Version: 1.0");
    const Body body = encodeBody(m.body);
    add(QByteArray("Content-Type: text/plain; charset=") +
        (body.charset == Charset::Iso2022Jp ? "ISO-2022-JP" : "UTF-8"));
    add("Content-Transfer-Encoding: " + body.transferEncoding);
    if (!m.mailer.isEmpty()) add(unstructuredField("X-Mailer", m.mailer));
    out += "\r\n";
    out += body.bytes;
    return out;
}

QString newMessageId(const QString& senderDomain, const QDateTime& now) {
    return now.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + u'.' +
           QString::number(QRandomGenerator::global()->generate64(), 16) + u'@' + senderDomain;
}

} // namespace mime
