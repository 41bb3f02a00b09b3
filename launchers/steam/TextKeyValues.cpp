/*
 * Parses Steam's text key-values by recursive descent. Next splits the text into tokens (quoted or
 * bare text, braces, bracketed conditions, end), NextSkippingConditions drops conditions wherever
 * a key or value is expected, and ReadPairs takes a key, then a value or a '{' that it recurses
 * into. FLine counts every newline, those inside quotes included, so each error names its line;
 * ReadTextKeyValues adds the file's name to parse errors.
 */
#include "launchers/steam/TextKeyValues.h"

#include "util/Exceptions.h"
#include "util/Stream.h"

#include <cstdlib>

namespace pictavo::steam {

namespace {

enum class TokenKind { Text, Open, Close, Condition, End };

struct Token {
    TokenKind Kind = TokenKind::End;
    std::string Text;
};

// Holds a view of the text, not a copy: the text must outlive the reader.
class TextReader {
public:
    explicit TextReader(std::string_view text) : FText(text) {}

    // The root is read at depth 0, so the end of the text closes it and a '}' there is an error.
    TKeyValue ReadFile() {
        TKeyValue root;
        root.Type = TKeyValueType::Section;
        ReadPairs(root, 0);
        return root;
    }

private:
    [[noreturn]] void Fail(const char* what) const {
        throw EReadError(Format("%s at line %d", what, FLine));
    }

    // A lone '/' ends the skip and becomes part of a bare word; a comment stops before its '\n' so
    // the next pass counts that line.
    void SkipSpaceAndComments() {
        while (FPos < FText.size()) {
            const char c = FText[FPos];
            if (c == '\n') {
                ++FLine;
                ++FPos;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++FPos;
            } else if (c == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '/') {
                while (FPos < FText.size() && FText[FPos] != '\n')
                    ++FPos;
            } else {
                return;
            }
        }
    }

    // Called with FPos on the opening quote.
    std::string QuotedText() {
        std::string text;
        ++FPos; // the opening quote
        while (FPos < FText.size()) {
            const char c = FText[FPos++];
            if (c == '"')
                return text;
            if (c == '\n')
                ++FLine;
            // Anything other than a backslash, and a backslash as the text's last character, is
            // kept as it is; the latter then runs out of text and fails as an unclosed quote.
            if (c != '\\' || FPos == FText.size()) {
                text.push_back(c);
                continue;
            }
            const char escaped = FText[FPos++];
            switch (escaped) {
            case 'n':
                text.push_back('\n');
                break;
            case 't':
                text.push_back('\t');
                break;
            case '\\':
                text.push_back('\\');
                break;
            case '"':
                text.push_back('"');
                break;
            // "a\qb" reads as the four characters a, \, q, b.
            default: // not an escape: both characters stand
                text.push_back('\\');
                text.push_back(escaped);
            }
        }
        Fail("Unclosed quote");
    }

    // Never empty: Next calls it only at a character that is no blank, quote or brace. A '/' is
    // part of the word, so a//b is one word.
    std::string BareWord() {
        const size_t start = FPos;
        while (FPos < FText.size()) {
            const char c = FText[FPos];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' ||
                c == '"' || c == '{' || c == '}')
                break;
            ++FPos;
        }
        return std::string(FText.substr(start, FPos - start));
    }

    Token Next() {
        SkipSpaceAndComments();
        if (FPos == FText.size())
            return {TokenKind::End, ""};
        const char c = FText[FPos];
        if (c == '{') {
            ++FPos;
            return {TokenKind::Open, ""};
        }
        if (c == '}') {
            ++FPos;
            return {TokenKind::Close, ""};
        }
        if (c == '"')
            return {TokenKind::Text, QuotedText()};
        std::string word = BareWord();
        // Only bare words can be conditions: "[$WIN32]" unquoted is skipped, quoted it is text;
        // "[]" also counts as a condition.
        const bool condition = word.size() >= 2 && word.front() == '[' && word.back() == ']';
        return {condition ? TokenKind::Condition : TokenKind::Text, std::move(word)};
    }

    Token NextSkippingConditions() {
        Token token = Next();
        while (token.Kind == TokenKind::Condition)
            token = Next();
        return token;
    }

    // Reads pairs into `section` up to its '}' (depth > 0) or the end of the text.
    void ReadPairs(TKeyValue& section, int depth) {
        for (;;) {
            Token key = NextSkippingConditions();
            if (key.Kind == TokenKind::End) {
                if (depth > 0)
                    Fail("Unclosed section");
                return;
            }
            if (key.Kind == TokenKind::Close) {
                if (depth == 0)
                    Fail("Unexpected '}'");
                return;
            }
            if (key.Kind != TokenKind::Text)
                Fail("Expected a key");
            Token value = NextSkippingConditions();
            TKeyValue child;
            child.Key = std::move(key.Text);
            if (value.Kind == TokenKind::Open) {
                // Fails when the new section's depth would reach MaxKeyValueDepth, counting the
                // root as depth 0.
                if (depth + 1 >= MaxKeyValueDepth)
                    Fail("Sections nested too deep");
                child.Type = TKeyValueType::Section;
                ReadPairs(child, depth + 1);
            } else if (value.Kind == TokenKind::Text) {
                child.Value = std::move(value.Text);
            } else {
                Fail("Expected a value");
            }
            // Duplicate keys are all kept, in file order.
            section.Children.push_back(std::move(child));
        }
    }

    std::string_view FText;
    size_t FPos = 0;
    int FLine = 1;
};

} // namespace

TKeyValue ParseTextKeyValues(std::string_view text) {
    return TextReader(text).ReadFile();
}

// Errors of reading the file propagate as they are; only parse errors get the file's name.
TKeyValue ReadTextKeyValues(const std::string& fileName) {
    const std::vector<uint8_t> bytes = ReadFileBytes(fileName);
    try {
        return ParseTextKeyValues(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const EReadError& error) {
        throw EReadError(fileName + ": " + error.what());
    }
}

} // namespace pictavo::steam
