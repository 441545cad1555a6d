// Our own MIME writer: Japanese header words and body as mail programs expect them.
#include "send/mime_message.h"

#include <QRandomGenerator>
#include <algorithm>
#include <iconv.h>
#include <vector>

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
    out.reserve(b64.size() + (b64.size() / lineLimit + 1) * 2);
    for (qsizetype i = 0; i < b64.size(); i += lineLimit)
        out.append(b64.constData() + i, qMin<qsizetype>(lineLimit, b64.size() - i)).append("\r\n");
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
    QChar* c = text.data();
    QChar* const end = c + text.size();
    for (; c != end; ++c) {
        switch (c->unicode()) {
        case u'\uFF5E':
            *c = QChar(u'\u301C');
            break;
        case u'\u2225':
            *c = QChar(u'\u2016');
            break;
        case u'\uFF0D':
            *c = QChar(u'\u2212');
            break;
        case u'\uFFE0':
            *c = QChar(u'\u00A2');
            break;
        case u'\uFFE1':
            *c = QChar(u'\u00A3');
            break;
        case u'\uFFE2':
            *c = QChar(u'\u00AC');
            break;
        default:
            break;
        }
    }
    return text;
}

namespace {

// One converter per thread, reset before each use: opening one costs more than a whole field.
class Iso2022JpConverter {
public:
    Iso2022JpConverter()
        : cd_(iconv_open("ISO-2022-JP", "UTF-8")) {}
    ~Iso2022JpConverter() {
        if (ok()) iconv_close(cd_);
    }
    Iso2022JpConverter(const Iso2022JpConverter&) = delete;
    Iso2022JpConverter& operator=(const Iso2022JpConverter&) = delete;

    bool ok() const { return cd_ != iconv_t(-1); }

    std::optional<QByteArray> convert(const QByteArray& utf8) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        QByteArray out(utf8.size() * 4 + 8, Qt::Uninitialized);
        char* inPtr = const_cast<char*>(utf8.constData());
        size_t inLeft = size_t(utf8.size());
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        bool done = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == 0;
        // The flush writes the return to ASCII.
        done = done && iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1);
        if (!done) return std::nullopt;
        out.truncate(out.size() - qsizetype(outLeft));
        return out;
    }

private:
    iconv_t cd_;
};

// JIS X 0208 by Unicode character, read once from glibc's own converter, so that the fast way
// below writes exactly the bytes glibc writes.
class Jis0208Table {
public:
    Jis0208Table()
        : codes_(0x10000, 0) {
        const iconv_t cd = iconv_open("UTF-16LE", "ISO-2022-JP");
        if (cd == iconv_t(-1)) return;
        for (int row = 0x21; row <= 0x7E; ++row) {
            for (int cell = 0x21; cell <= 0x7E; ++cell) {
                char in[] = {'\x1b', '$', 'B', char(row), char(cell)};
                char16_t out[2] = {};
                char* inPtr = in;
                char* outPtr = reinterpret_cast<char*>(out);
                size_t inLeft = sizeof(in), outLeft = sizeof(out);
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0 &&
                    outLeft == 2 && out[0] >= 0x80 && !codes_[out[0]])
                    codes_[out[0]] = char16_t(row << 8 | cell);
            }
        }
        iconv_close(cd);
        loaded_ = true;
    }
    bool loaded() const { return loaded_; }
    // The two bytes, or 0 when the character is not in JIS X 0208.
    char16_t code(char16_t c) const { return codes_[c]; }

private:
    std::vector<char16_t> codes_;
    bool loaded_ = false;
};

// ASCII and JIS X 0208 only, as glibc writes them; nothing when another set would be needed.
std::optional<QByteArray> fastIso2022Jp(QStringView text) {
    static const Jis0208Table table;
    if (!table.loaded()) return std::nullopt;
    // At most five bytes a character (a shift and a JIS pair), and the return at the end.
    QByteArray out(text.size() * 5 + 3, Qt::Uninitialized);
    char* p = out.data();
    bool jis = false;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            if (jis) p = std::copy_n("\x1b(B", 3, p);
            jis = false;
            *p++ = char(c);
            continue;
        }
        const char16_t code = table.code(c);
        if (!code) return std::nullopt;
        if (!jis) p = std::copy_n("\x1b$B", 3, p);
        jis = true;
        *p++ = char(code >> 8);
        *p++ = char(code & 0xFF);
    }
    if (jis) p = std::copy_n("\x1b(B", 3, p);
    out.truncate(p - out.constData());
    return out;
}

} // namespace

std::optional<QByteArray> toIso2022Jp(QStringView text) {
    // Escape and shift bytes of our own would derail the receiver's decoder.
    for (QChar c : text)
        if (c == u'\x1b' || c == u'\x0e' || c == u'\x0f') return std::nullopt;
    if (auto fast = fastIso2022Jp(text)) return fast;
    // The rare rest (such as JIS X 0201's yen sign) by glibc itself.
    thread_local Iso2022JpConverter converter;
    if (!converter.ok()) return std::nullopt;
    auto out = converter.convert(text.toUtf8());
    if (out && out->contains("\x1b(I")) return std::nullopt; // half-width katakana have no place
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
    t += u'\n';

    // One conversion for the whole body: ISO-2022-JP returns to ASCII before each line feed, so
    // the lines come out as if converted one by one.
    if (const auto iso = toIso2022Jp(t)) {
        QByteArray lines;
        lines.reserve(iso->size() + iso->size() / 8);
        bool longLine = false;
        qsizetype start = 0;
        for (qsizetype end; (end = iso->indexOf('\n', start)) >= 0; start = end + 1) {
            longLine = longLine || end - start > bodyLineLimit;
            lines.append(iso->constData() + start, end - start).append("\r\n");
        }
        if (longLine) return {Charset::Iso2022Jp, "base64", base64Lines(lines)};
        return {Charset::Iso2022Jp, "7bit", lines};
    }
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return {Charset::Utf8, "base64", base64Lines(t.toUtf8())};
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
