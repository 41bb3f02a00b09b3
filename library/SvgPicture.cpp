/*
 * Screens SVG bytes and draws them with librsvg onto a cairo surface. LooksLikeSvg recognises an
 * SVG by its file name or its first 4096 bytes. SvgExternalReference scans the lowercased text for
 * entities, imports, href or src attributes and url() values that point outside the document. The
 * TSvgPicture constructor refuses such pictures, and compressed ones, before librsvg parses the
 * bytes from a memory stream. Render then draws the kept handle at a square size and turns cairo's
 * premultiplied pixels into straight RGBA.
 */
#include "library/SvgPicture.h"

#include "util/Exceptions.h"

#include <algorithm>
#include <cairo.h>
#include <cctype>
#include <cstring>
#include <librsvg/rsvg.h>

namespace pictavo {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Returns text.size() when only white space is left, which callers read as nothing found.
size_t SkipSpace(const std::string& text, size_t i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

// Whether a reference stays inside the document.
bool IsInternal(std::string value) {
    const size_t start = SkipSpace(value, 0);
    value = Lower(value.substr(start));
    // One opening quote is dropped, as url('#a') may hold. An empty reference counts as internal.
    if (!value.empty() && (value[0] == '"' || value[0] == '\''))
        value.erase(0, 1);
    // 'data:' counts only at the very start (rfind at position 0), so a value that merely contains
    // it is not internal.
    return value.empty() || value[0] == '#' || value.rfind("data:", 0) == 0;
}

// The value of the attribute whose name ends at `i` (`href` of xlink:href), or nullopt
// when no '=' and quoted value follow.
bool AttributeValue(const std::string& text, size_t i, std::string& value) {
    i = SkipSpace(text, i);
    if (i >= text.size() || text[i] != '=')
        return false;
    i = SkipSpace(text, i + 1);
    if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
        return false;
    // The value ends at the next quote of the same kind; with none, it runs to the end of the
    // text.
    const size_t end = text.find(text[i], i + 1);
    value = text.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    return true;
}

// Characters that may be part of an XML name; they tell a whole attribute name from one buried in
// a longer word.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' ||
           c == '.';
}

} // namespace

bool LooksLikeSvg(const std::vector<uint8_t>& bytes, const std::string& fileName) {
    const std::string lowerName = Lower(fileName);
    // A name ending in .svg or .svgz, in any case, is enough without looking at the bytes.
    if (EndsWith(lowerName, ".svg") || EndsWith(lowerName, ".svgz"))
        return true;
    // Only the first 4096 bytes are searched, or the whole file when it is shorter.
    std::string head(bytes.begin(), bytes.begin() + static_cast<long>(std::min<size_t>(bytes.size(), 4096)));
    if (head.rfind("\xEF\xBB\xBF", 0) == 0)
        head.erase(0, 3);
    head = Lower(head);
    const size_t svg = head.find("<svg");
    const size_t doctype = head.find("<!doctype svg");
    const size_t first = SkipSpace(head, 0);
    // The text must begin with '<' after white space, while '<svg' or '<!doctype svg' may come
    // later in the head, so an XML declaration or comment may precede them.
    return first < head.size() && head[first] == '<' &&
           (svg != std::string::npos || doctype != std::string::npos);
}

std::string SvgExternalReference(const std::vector<uint8_t>& bytes) {
    // Lowercasing once lets every search below match any case, such as SYSTEM, HREF or URL(.
    const std::string text = Lower(std::string(bytes.begin(), bytes.end()));
    // External entities: <!ENTITY name SYSTEM "..."> or PUBLIC "..." "...".
    for (size_t at = text.find("<!entity"); at != std::string::npos;
         at = text.find("<!entity", at + 1)) {
        // A declaration runs to its first '>'. One holding system or public names an outside
        // source; an internal entity has neither.
        const std::string declaration = text.substr(at, text.find('>', at) - at);
        if (declaration.find("system") != std::string::npos ||
            declaration.find("public") != std::string::npos)
            return "an external entity";
    }
    if (text.find("@import") != std::string::npos)
        return "a style sheet to import";
    // href and xlink:href (also of xi:include), src.
    for (const char* name : {"href", "src"}) {
        const size_t length = std::strlen(name);
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            // A match preceded by a name character belongs to another name and is skipped. A match
            // preceded by ':' is kept, so xlink:href still counts.
            if (at > 0 && IsNameChar(text[at - 1]) && text[at - 1] != ':')
                continue;
            // A match followed by a name character, as in hreflang or srcset, is skipped too.
            if (at + length < text.size() && IsNameChar(text[at + length]))
                continue;
            std::string value;
            // Only a name followed by '=' and a quoted value is taken as an attribute. A bare word
            // in text is not. The message shows at most 80 characters of the value.
            if (AttributeValue(text, at + length, value) && !IsInternal(value))
                return "a file or address (" + value.substr(0, 80) + ")";
        }
    }
    for (size_t at = text.find("url("); at != std::string::npos; at = text.find("url(", at + 1)) {
        const size_t end = text.find(')', at);
        // Without a closing ')' the next 80 characters are taken as the value.
        const std::string value = text.substr(at + 4, end == std::string::npos ? 80 : end - at - 4);
        if (!IsInternal(value))
            return "a file or address (" + value.substr(0, 80) + ")";
    }
    // An empty string means nothing outside the document was found.
    return "";
}

struct TSvgPicture::Handle {
    // Owns the librsvg handle and releases it on destruction. A constructor that throws after the
    // handle is made therefore leaves nothing behind.
    RsvgHandle* svg = nullptr;
    ~Handle() {
        if (svg)
            g_object_unref(svg);
    }
};

namespace {

// Builds the message from what and librsvg's error, frees the GError, then throws. error may be
// null.
[[noreturn]] void Fail(const char* what, GError* error) {
    std::string message = what;
    if (error) {
        message += ": ";
        message += error->message;
        g_error_free(error);
    }
    throw EInvalidGraphic(message);
}

} // namespace

TSvgPicture::TSvgPicture(const std::vector<uint8_t>& bytes) : handle_(std::make_unique<Handle>()) {
    if (bytes.empty())
        throw EInvalidGraphic("The SVG picture is empty");
    // Data that start with the gzip bytes is compressed. It is refused with advice rather than
    // passed to the parser.
    if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B)
        throw EInvalidGraphic("Compressed SVG pictures (.svgz) are not taken; give the .svg");
    // The scan runs on the raw bytes before parsing, so a picture that references anything never
    // reaches librsvg.
    const std::string reference = SvgExternalReference(bytes);
    if (!reference.empty())
        throw EInvalidGraphic("The SVG picture names " + reference +
                              ", which is not read: make the picture self-contained");
    // The stream reads the vector's bytes in place and frees nothing (null destroy function), so
    // bytes must outlive the stream.
    GInputStream* input = g_memory_input_stream_new_from_data(bytes.data(),
                                                              static_cast<gssize>(bytes.size()), nullptr);
    GError* error = nullptr;
    // No base file: nothing the document names can be resolved to a file or address.
    handle_->svg = rsvg_handle_new_from_stream_sync(input, nullptr, RSVG_HANDLE_FLAGS_NONE,
                                                    nullptr, &error);
    // Parsing has finished reading the stream, so the stream is released here, whether parsing
    // succeeded or not.
    g_object_unref(input);
    if (!handle_->svg)
        Fail("Invalid SVG picture", error);
}

TSvgPicture::~TSvgPicture() = default;

RgbaImage TSvgPicture::Render(int size) const {
    // An ARGB32 surface of size x size. A size cairo cannot allocate shows up as an error status,
    // not as null.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw EOutOfResources("Out of memory");
    }
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
    GError* error = nullptr;
    // The viewport is the whole square; the document is fitted inside it.
    const bool drawn = rsvg_handle_render_document(handle_->svg, cr, &viewport, &error);
    cairo_destroy(cr);
    if (!drawn) {
        cairo_surface_destroy(surface);
        Fail("The SVG picture could not be drawn", error);
    }
    // Flushing makes cairo finish drawing before the pixel words are read directly.
    cairo_surface_flush(surface);
    RgbaImage out;
    out.Width = size;
    out.Height = size;
    out.Pixels.resize(static_cast<size_t>(size) * size * 4);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    // Rows are stride bytes apart, which may be more than size * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < size; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint8_t* target = &out.Pixels[static_cast<size_t>(y) * size * 4];
        for (int x = 0; x < size; ++x) {
            // Cairo's pixels are premultiplied 0xAARRGGBB words.
            const uint32_t pixel = row[x];
            const uint32_t a = pixel >> 24;
            const uint32_t rgb[3] = {(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF};
            // Each channel is divided back by alpha with rounding. Half-transparent red stored as
            // 0x80800000 gives (128 * 255 + 64) / 128 = 255. Alpha 0 gives black.
            for (int c = 0; c < 3; ++c)
                target[x * 4 + c] =
                    a ? static_cast<uint8_t>(std::min<uint32_t>(255, (rgb[c] * 255 + a / 2) / a)) : 0;
            target[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

} // namespace pictavo
