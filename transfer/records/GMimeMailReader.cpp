/*
 * Parses a raw mail with GMime and either reads its subject, sender, recipients and bodies into a
 * Mail, or puts a header text in front of one body and writes the whole message back out. Both
 * exported entry points go through parse, which turns away input that cannot be a mail and returns
 * a message owned by a MessagePtr. Both then call bodiesOf, which walks the MIME tree once to pick
 * the first inline HTML part and the first inline plain-text part. Those body pointers are
 * borrowed from the message, so they are used only while its MessagePtr lives.
 */
#include "transfer/records/MailReaderModule.h"

#include <gmime/gmime.h>

#include <memory>

namespace {

// A mail is read into memory whole; larger ones are refused before that.
constexpr qsizetype kMaxMail = 64 * 1024 * 1024;
// Input that begins with these bytes is refused in parse before GMime sees it.
const QByteArray kCompoundFileMagic = QByteArray::fromHex("d0cf11e0a1b11ae1");

// Deleter that lets unique_ptr drop a GObject reference instead of calling delete, so the message
// is released on every return path.
struct Unref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
using MessagePtr = std::unique_ptr<GMimeMessage, Unref>;

// Gives null for empty, over-limit or kCompoundFileMagic-prefixed bytes, for bytes GMime cannot
// build a message from, and for a message with no header or no top-level MIME part.
MessagePtr parse(const QByteArray &raw)
{
    if (raw.isEmpty() || raw.size() > kMaxMail || raw.startsWith(kCompoundFileMagic))
        return nullptr;
    // Reference-counted inside the library: a second call only counts.
    g_mime_init();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    // The parser holds its own reference to the stream, so this one is dropped at once and the
    // stream goes away with the parser.
    g_object_unref(stream);
    MessagePtr message(g_mime_parser_construct_message(parser, nullptr));
    g_object_unref(parser);
    if (!message)
        return nullptr;
    // A parse result with no header at all or no body part is treated as not a mail, and the
    // caller gets false.
    GMimeHeaderList *headers = g_mime_object_get_header_list(GMIME_OBJECT(message.get()));
    if (!headers || g_mime_header_list_get_count(headers) == 0 ||
        !g_mime_message_get_mime_part(message.get()))
        return nullptr;
    return message;
}

struct Bodies
{
    GMimeTextPart *html = nullptr;
    GMimeTextPart *text = nullptr;
};

// Called by g_mime_message_foreach for each part in the tree; the parent argument is unused. Only
// non-attachment text parts count, and each slot is filled once, so the first text/html and the
// first text/plain in walk order win and later ones are ignored.
void findBody(GMimeObject *, GMimeObject *part, gpointer data)
{
    auto *bodies = static_cast<Bodies *>(data);
    if (!GMIME_IS_TEXT_PART(part) || g_mime_part_is_attachment(GMIME_PART(part)))
        return;
    GMimeContentType *type = g_mime_object_get_content_type(part);
    if (!bodies->html && g_mime_content_type_is_type(type, "text", "html"))
        bodies->html = GMIME_TEXT_PART(part);
    else if (!bodies->text && g_mime_content_type_is_type(type, "text", "plain"))
        bodies->text = GMIME_TEXT_PART(part);
}

Bodies bodiesOf(GMimeMessage *message)
{
    Bodies bodies;
    g_mime_message_foreach(message, findBody, &bodies);
    return bodies;
}

// A null part gives a null QString, which reads as empty, so a mail without that kind of body
// yields an empty field. The text GMime hands back is owned here and freed with g_free after the
// copy into the QString.
QString textOf(GMimeTextPart *part)
{
    if (!part)
        return QString();
    char *text = g_mime_text_part_get_text(part);
    const QString out = QString::fromUtf8(text);
    g_free(text);
    return out;
}

// Replaces the part's content with the header followed by its current decoded text; the part is
// encoded anew when the message is written out.
void prepend(GMimeTextPart *part, const QString &header)
{
    const QByteArray text = (header + textOf(part)).toUtf8();
    g_mime_text_part_set_text(part, text.constData());
}

} // namespace

using MailReader::Mail;

bool velmora_mail_read(const QByteArray &raw, Mail &mail)
{
    const MessagePtr message = parse(raw);
    if (!message)
        return false;
    mail.subject = QString::fromUtf8(g_mime_message_get_subject(message.get()));
    InternetAddressList *from = g_mime_message_get_from(message.get());
    if (from) {
        // FALSE asks for the display form of the list rather than the header-encoded one.
        char *text = internet_address_list_to_string(from, nullptr, FALSE);
        mail.from = QString::fromUtf8(text);
        g_free(text);
        InternetAddress *first = internet_address_list_length(from) > 0
                                     ? internet_address_list_get_address(from, 0)
                                     : nullptr;
        // The first From entry may be a group rather than a mailbox; then senderAddress keeps what
        // it held, which is empty for the fresh Mail that MailReader::Read passes.
        if (first && INTERNET_ADDRESS_IS_MAILBOX(first))
            mail.senderAddress = QString::fromUtf8(
                internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(first)));
    }
    InternetAddressList *to = g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_TO);
    if (to) {
        char *text = internet_address_list_to_string(to, nullptr, FALSE);
        mail.to = QString::fromUtf8(text);
        g_free(text);
    }
    const Bodies bodies = bodiesOf(message.get());
    mail.htmlBody = textOf(bodies.html);
    mail.textBody = textOf(bodies.text);
    return true;
}

bool velmora_mail_with_header(const QByteArray &raw, const QString &htmlHeader,
                              const QString &textHeader, QByteArray &result)
{
    const MessagePtr message = parse(raw);
    if (!message)
        return false;
    const Bodies bodies = bodiesOf(message.get());
    // An HTML part whose text is empty does not count, so the plain part takes textHeader instead;
    // with neither body the message is written back unchanged.
    if (bodies.html && !textOf(bodies.html).isEmpty())
        prepend(bodies.html, htmlHeader);
    else if (bodies.text)
        prepend(bodies.text, textHeader);
    GMimeStream *out = g_mime_stream_mem_new();
    g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), nullptr, out);
    // The byte array belongs to the stream, so its bytes are copied into result before the stream
    // is released.
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
    result = QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    g_object_unref(out);
    return true;
}
