/*
 * Translates filters, sort lists and whole statements, written with catalogue names, into SQL for
 * the connected engine. Lex cuts the text into tokens, which Tokenise copies for CTranslator and
 * Sort, while ShapeOf uses them to build a key that leaves out the literal values. CTranslator
 * walks its tokens once and writes each to the output, with a stack of frames that says which
 * table's columns a name may mean. Names the catalogue does not know are refused with a
 * CDBException. When binding is asked for, literals become placeholders, and their values are
 * returned in the order of the placeholders.
 */
#include "db/Dialect.h"

#include "db/DbError.h"
#include "platform/Text.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

enum class Tok { Word, QuotedName, String, Number, Symbol };

// Owns its strings, unlike Lexeme, whose views are good only while the lexed text lives.
struct Token {
    Tok kind;
    std::string text;   // as written (string: with its quotes)
    std::string value;  // quoted name: the name inside; string: the decoded value
};

[[noreturn]] void Syntax(const std::string& what, std::string_view text)
{
    throw CDBException(what + " in '" + std::string(text) + "'", "42000");
}

bool IsWordStart(char c)
{
    // The cast matters: a byte above 127 may be a negative char, and passing that to isalpha is
    // undefined.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// A token as the lexer finds it: `text` as written; `inner` is a quoted name's name, or a text
// value's characters between its quotes (with each quote still doubled).
struct Lexeme {
    Tok kind;
    std::string_view text;
    std::string_view inner;
};

// Copies each character and skips the second quote of a doubled pair, so O''Brien becomes O'Brien.
// It undoes SqlEscape.
std::string Unquoted(std::string_view inner)
{
    std::string value;
    value.reserve(inner.size());
    for (size_t i = 0; i < inner.size(); ++i) {
        value += inner[i];
        if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'')
            ++i;
    }
    return value;
}

// The one lexer: hands each token of `text` to `take` in order. Returns what is wrong with the
// text (an unterminated value or name, an empty name, a malformed number, a character no token
// starts with), or null when every token was taken.
template <class Take>
const char* Lex(std::string_view text, Take&& take, char& unexpected)
{
    // Each branch either moves `i` past what it has read or returns an error; a new branch must do
    // the same, or the loop never ends.
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '\'') {
            size_t j = i + 1;
            for (;;) {
                if (j >= text.size())
                    return "Unterminated text value";
                if (text[j] == '\'') {
                    // Two quotes in a row belong to the value. The text '''' is therefore one
                    // token: its inner part is two quotes, and its value is a single one.
                    if (j + 1 < text.size() && text[j + 1] == '\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            take(Lexeme{Tok::String, text.substr(i, j + 1 - i), text.substr(i + 1, j - i - 1)});
            i = j + 1;
        } else if (c == '`' || c == '[' || c == '"') {
            char close = c == '[' ? ']' : c;
            size_t j = text.find(close, i + 1);
            if (j == std::string_view::npos)
                return "Unterminated name";
            if (j == i + 1)
                return "Empty name";
            take(Lexeme{Tok::QuotedName, text.substr(i, j + 1 - i), text.substr(i + 1, j - i - 1)});
            i = j + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            size_t j = i;
            while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.'))
                ++j;
            // Input such as 12abc or 1e5 is refused here, not split into a number and a word.
            if (j < text.size() && IsWordChar(text[j]))
                return "Malformed number";
            take(Lexeme{Tok::Number, text.substr(i, j - i), {}});
            i = j;
        } else if (IsWordStart(c)) {
            size_t j = i;
            while (j < text.size() && IsWordChar(text[j]))
                ++j;
            take(Lexeme{Tok::Word, text.substr(i, j - i), {}});
            i = j;
        } else {
            // Pairs are tried before single characters, so "<=" is one token, not two. "!" and "|"
            // exist only as part of a pair; alone they are refused, and `unexpected` tells the
            // caller which character to name.
            static const char* const two[] = {"<>", "!=", "<=", ">=", "==", "||"};
            size_t length = 1;
            for (const char* t : two)
                if (text.substr(i, 2) == t)
                    length = 2;
            if (std::string_view("=<>!+-*/%,().;|").find(c) == std::string_view::npos ||
                (length == 1 && (c == '!' || c == '|'))) {
                unexpected = c;
                return "Unexpected character";
            }
            take(Lexeme{Tok::Symbol, text.substr(i, length), {}});
            i += length;
        }
    }
    return nullptr;
}

std::vector<Token> Tokenise(std::string_view text)
{
    std::vector<Token> out;
    char unexpected = 0;
    const char* error = Lex(
        text,
        [&](const Lexeme& l) {
            std::string value = l.kind == Tok::String ? Unquoted(l.inner) : std::string(l.inner);
            out.push_back({l.kind, std::string(l.text), std::move(value)});
        },
        unexpected);
    if (error && unexpected)
        Syntax(std::string(error) + " '" + unexpected + "'", text);
    if (error)
        Syntax(error, text);
    return out;
}

std::string Upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// A word missing from this list is looked up as a column unless Emit treats it specially, so
// supporting more SQL syntax means adding its words here. Each word added can then no longer name
// a column unless it is quoted.
bool IsKeyword(const std::string& upper)
{
    static const char* const words[] = {"AND",    "OR",    "NOT",   "IN",   "IS",     "NULL",   "LIKE",     "BETWEEN",
                                        "SELECT", "FROM",  "WHERE", "SET",  "UPDATE", "DELETE", "INSERT",   "INTO",
                                        "VALUES", "ORDER", "BY",    "ASC",  "DESC",   "EXISTS", "DISTINCT", "AS",
                                        "ESCAPE", "CASE",  "WHEN",  "THEN", "ELSE",   "END",    "HAVING",   "LIMIT"};
    for (const char* w : words)
        if (upper == w)
            return true;
    return false;
}

// Emit writes one of these as a function only when an opening parenthesis follows; otherwise it
// looks the word up as a column.
bool IsFunction(const std::string& upper)
{
    static const char* const words[] = {"LOWER", "UPPER", "COUNT", "SUM", "MIN", "MAX", "COALESCE", "LENGTH", "ABS"};
    for (const char* w : words)
        if (upper == w)
            return true;
    return false;
}

// The return value says whether the word is a boolean at all, and `value` which one it is; for
// other words `value` stays untouched.
bool IsBoolWord(const std::string& upper, bool& value)
{
    if (upper == "YES" || upper == "TRUE")
        return value = true, true;
    if (upper == "NO" || upper == "FALSE")
        return value = false, true;
    return false;
}

// Tests the places where a name has to stand: after UPDATE, FROM, INTO or a dot, and in a sort
// list. A quoted token passes whatever it says, so a column called Order can be written [Order].
bool IsNameToken(const Token& t)
{
    if (t.kind == Tok::QuotedName)
        return true;
    if (t.kind != Tok::Word)
        return false;
    std::string u = Upper(t.text);
    bool b;
    return !IsKeyword(u) && !IsFunction(u) && !IsBoolWord(u, b);  // GROUP is a name unless BY follows
}

std::string NameOf(const Token& t)
{
    return t.kind == Tok::QuotedName ? t.value : t.text;
}

// Good for one Run, because depth, frames and parameters build up in members that are not reset.
// It holds a reference to the dialect and a view of the text, so both must outlive it.
class CTranslator {
public:
    CTranslator(const CDialect& dialect, std::string_view text, bool bind)
        : m_dialect(dialect), m_text(text), m_bind(bind), m_tokens(Tokenise(text))
    {}

    TranslatedSql Run(const CatalogueSource* outer)
    {
        // A filter names no table itself, so its source becomes the outermost frame. A statement
        // passes null and gets its first frame from its leading keyword.
        if (outer)
            m_frames.push_back({0, outer});
        size_t i = 0;
        std::string sql;
        while (i < m_tokens.size())
            Emit(i, sql);
        if (m_depth != 0)
            Syntax("Unbalanced parentheses", m_text);
        return {sql, m_params};
    }

private:
    // `depth` is the parenthesis depth at which the statement's keyword stood; the frame is
    // dropped once the depth falls below it.
    struct Frame {
        int depth;
        const CatalogueSource* source;
    };

    // Decides the blanks between tokens, since those of the source are lost in lexing: id in(1,2)
    // comes out as "id" IN (1, 2), if the column's physical name is id.
    void Append(std::string& sql, const std::string& piece)
    {
        bool glue =
            sql.empty() || sql.back() == '(' || sql.back() == '.' || piece == ")" || piece == "," || piece == ".";
        if (!glue)
            sql += ' ';
        sql += piece;
    }

    const CatalogueSource& SourceNamed(const std::string& name)
    {
        const CatalogueSource* s = FindSource(name);
        if (!s)
            throw CDBException("Unknown table name '" + name + "'", "42S02");
        return *s;
    }

    // The table a statement keyword at token `at` works on, found ahead at the same depth.
    const CatalogueSource* TableAhead(size_t at)
    {
        std::string kw = Upper(m_tokens[at].text);
        // Looking ahead is needed because a SELECT lists its columns before its table. Parentheses
        // opened on the way are skipped, so a subquery's FROM is not taken for this statement's. A
        // ")" at depth 0 closes the parenthesis that the statement itself stands in, and ends the
        // search.
        int depth = 0;
        for (size_t j = at + 1; j < m_tokens.size(); ++j) {
            const Token& t = m_tokens[j];
            if (t.kind == Tok::Symbol && t.text == "(")
                ++depth;
            if (t.kind == Tok::Symbol && t.text == ")") {
                if (depth == 0)
                    break;
                --depth;
            }
            if (depth != 0)
                continue;
            std::string u = t.kind == Tok::Word ? Upper(t.text) : std::string();
            bool marker = kw == "UPDATE" ? j == at + 1 : (u == "FROM" || u == "INTO");
            if (kw == "UPDATE" && marker) {
                if (!IsNameToken(t))
                    Syntax("Missing table after UPDATE", m_text);
                return &SourceNamed(NameOf(t));
            }
            if (marker && kw != "UPDATE") {
                if (j + 1 >= m_tokens.size() || !IsNameToken(m_tokens[j + 1]))
                    Syntax("Missing table after " + u, m_text);
                return &SourceNamed(NameOf(m_tokens[j + 1]));
            }
        }
        Syntax("No table named for " + kw, m_text);
    }

    // Writes the token at `i` together with those that belong to it, and moves `i` past them. Run
    // loops until the tokens are used up, so each path has to advance or throw.
    void Emit(size_t& i, std::string& sql)
    {
        const Token& t = m_tokens[i];
        switch (t.kind) {
        case Tok::String:
            // Symbols leave m_lastKind alone. In Added >= 'x', with Added a date column, the name
            // sets Date, the sign keeps it, and on PostgreSQL the value becomes CAST(? AS
            // timestamp). After a column of another kind it becomes citext, which compares without
            // regard to case.
            if (m_bind) {
                SqlParam p;
                p.kind = SqlParam::Kind::Text;
                p.text = t.value;
                m_params.push_back(p);
                // PostgreSQL types a bare placeholder as varchar, which would compare with case.
                if (m_dialect.engine() != Engine::PostgreSQL)
                    Append(sql, "?");
                else if (m_lastKind == ColumnKind::Date)
                    Append(sql, "CAST(? AS timestamp)");
                else
                    Append(sql, "CAST(? AS citext)");
            } else {
                Append(sql, t.text);
            }
            m_lastKind = ColumnKind::Long;
            ++i;
            return;
        case Tok::Number:
            if (m_bind) {
                SqlParam p;
                if (t.text.find('.') != std::string::npos) {
                    p.kind = SqlParam::Kind::Real;
                    p.real = std::strtod(t.text.c_str(), nullptr);
                } else {
                    p.kind = SqlParam::Kind::Integer;
                    p.integer = std::strtoll(t.text.c_str(), nullptr, 10);
                }
                m_params.push_back(p);
                Append(sql, "?");
            } else {
                Append(sql, t.text);
            }
            ++i;
            return;
        case Tok::Symbol:
            if (t.text == "(")
                ++m_depth;
            if (t.text == ")") {
                if (--m_depth < 0)
                    Syntax("Unbalanced parentheses", m_text);
                // Closing a subquery ends its scope. In id in (select FileId from Logs), the
                // SELECT pushes a frame at depth 1; the ")" lowers m_depth to 0, and since 1 > 0
                // that frame goes and later names belong to the outer table again.
                while (m_frames.size() > 1 && m_frames.back().depth > m_depth)
                    m_frames.pop_back();
            }
            // A semicolon is refused wherever it stands outside a quoted value or name, even at
            // the very end.
            if (t.text == ";")
                Syntax("More than one statement", m_text);
            Append(sql, t.text == "!=" ? "<>" : t.text == "==" ? "=" : t.text);
            ++i;
            return;
        case Tok::Word:
        case Tok::QuotedName: break;
        }
        std::string u = t.kind == Tok::Word ? Upper(t.text) : std::string();
        bool boolValue = false;
        m_lastKind = ColumnKind::Long;  // only a name right before a comparison sets it
        if (t.kind == Tok::Word && IsBoolWord(u, boolValue)) {
            Append(sql, boolValue ? "TRUE" : "FALSE");
            ++i;
            return;
        }
        if (t.kind == Tok::Word && (u == "SELECT" || u == "DELETE" || u == "UPDATE" || u == "INSERT")) {
            // The statement's table scopes its names until the parenthesis it opened in closes.
            const CatalogueSource* table = TableAhead(i);
            // The frame must be in place before the next token is read, as that may already be a
            // column name.
            m_frames.push_back({m_depth, table});
            Append(sql, u);
            ++i;
            if (u == "DELETE" && i < m_tokens.size() && m_tokens[i].kind == Tok::Symbol && m_tokens[i].text == "*")
                ++i;  // "delete * from": the star names nothing
            if (u == "UPDATE") {
                // TableAhead has checked that a table name follows UPDATE, so the second step
                // forward cannot pass the end of the tokens.
                Append(sql, m_dialect.QuoteName(table->name));
                ++i;
            }
            return;
        }
        if (t.kind == Tok::Word && (u == "FROM" || u == "INTO")) {
            Append(sql, u);
            ++i;
            // Table names are resolved here because EmitName looks only for columns.
            if (i < m_tokens.size() && IsNameToken(m_tokens[i])) {
                Append(sql, m_dialect.QuoteName(SourceNamed(NameOf(m_tokens[i])).name));
                ++i;
            }
            return;
        }
        // Only GROUP is written; BY follows as an ordinary keyword on the next call.
        if (t.kind == Tok::Word && u == "GROUP" && i + 1 < m_tokens.size() && Upper(m_tokens[i + 1].text) == "BY") {
            Append(sql, "GROUP");
            ++i;
            return;
        }
        if (t.kind == Tok::Word &&
            (IsKeyword(u) || (IsFunction(u) && i + 1 < m_tokens.size() && m_tokens[i + 1].text == "("))) {
            Append(sql, u);
            ++i;
            return;
        }
        EmitName(i, sql);
    }

    void EmitName(size_t& i, std::string& sql)
    {
        std::string qualifier;
        std::string name = NameOf(m_tokens[i]);
        std::string written = m_tokens[i].text;
        if (i + 2 < m_tokens.size() && m_tokens[i + 1].kind == Tok::Symbol && m_tokens[i + 1].text == "." &&
            IsNameToken(m_tokens[i + 2])) {
            qualifier = name;
            name = NameOf(m_tokens[i + 2]);
            written += "." + m_tokens[i + 2].text;
            i += 3;
        } else {
            i += 1;
        }
        if (m_frames.empty())
            throw CDBException("Unknown column name '" + written + "'", "42S22");
        // The search runs from the innermost frame outwards and stops at the first with a match,
        // so a subquery's column hides one of the same name further out. Two matches count as
        // ambiguous only within a single frame.
        for (size_t f = m_frames.size(); f-- > 0;) {
            auto found = MatchColumns(*m_frames[f].source, qualifier, name);
            if (found.size() > 1)
                throw CDBException("Ambiguous column name '" + written + "' in " + m_frames[f].source->name, "42S22");
            if (found.size() == 1) {
                std::string quoted = m_dialect.QuoteName(found.front()->physical);
                // A column of the innermost table is written bare, even if the source qualified
                // it. One found further out gets its table's name in front, since the engine would
                // otherwise try the inner table first.
                if (f + 1 != m_frames.size())
                    quoted = m_dialect.QuoteName(m_frames[f].source->name) + "." + quoted;
                Append(sql, quoted);
                m_lastKind = found.front()->kind;
                return;
            }
        }
        throw CDBException("Unknown column name '" + written + "' in " + m_frames.back().source->name, "42S22");
    }

    const CDialect& m_dialect;
    std::string_view m_text;
    bool m_bind;
    std::vector<Token> m_tokens;
    std::vector<Frame> m_frames;
    std::vector<SqlParam> m_params;
    int m_depth = 0;
    ColumnKind m_lastKind = ColumnKind::Long;  // kind of the name just written, for typing text values
};

}  // namespace

// Statements that differ only in their literal values get the same shape, so one translation can
// serve them all with fresh `params`. For example, id=5 and id=7 share a shape, but id=5.0 does
// not, because reals have their own marker. `params` follows the order of the text, as the
// translator's parameters do; the dot test that tells reals from integers must stay the same in
// both. When the result is false, both outputs hold only what came before the error.
bool ShapeOf(std::string_view text, std::string& shape, std::vector<SqlParam>& params)
{
    // The tokens the translation reads, with every number and text value a marker: names and
    // words are copied as written, and each token ends in a blank, so that "<>" and "< >" differ.
    shape.clear();
    params.clear();
    char unexpected = 0;
    const char* error = Lex(
        text,
        [&](const Lexeme& l) {
            SqlParam p;
            switch (l.kind) {
            case Tok::String:
                p.kind = SqlParam::Kind::Text;
                p.text = Unquoted(l.inner);
                params.push_back(std::move(p));
                shape += '\x01';
                break;
            case Tok::Number:
                if (l.text.find('.') != std::string_view::npos) {
                    p.kind = SqlParam::Kind::Real;
                    // strtod needs a terminating null, which a view into the statement does not
                    // have, hence the copy.
                    p.real = std::strtod(std::string(l.text).c_str(), nullptr);
                    shape += '\x03';
                } else {
                    p.kind = SqlParam::Kind::Integer;
                    p.integer = std::strtoll(std::string(l.text).c_str(), nullptr, 10);
                    shape += '\x02';
                }
                params.push_back(std::move(p));
                break;
            case Tok::Word:
            case Tok::QuotedName:
            case Tok::Symbol: shape.append(l.text); break;
            }
            shape += ' ';
        },
        unexpected);
    return error == nullptr;
}

// Adds no quotes around the result; the caller writes those. Use it once per value, as a second
// pass would double the quotes again.
std::string SqlEscape(std::string_view value)
{
    std::string out;
    out.reserve(value.size() + 2);
    for (char c : value) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

// The arguments travel as C varargs, so a std::string has to be passed as its c_str().
std::string SqlFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatTextV(format, args);
    va_end(args);
    return out;
}

// Quotes one name at a time: a dot inside `name` would become part of it, so EmitName joins table
// and column itself. A double quote within the name is doubled, so a"b becomes "a""b".
std::string CDialect::QuoteName(std::string_view name) const
{
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// An empty filter gives empty SQL and no parameters.
TranslatedSql CDialect::Filter(const CatalogueSource& source, std::string_view filter, bool bindLiterals) const
{
    return CTranslator(*this, filter, bindLiterals).Run(&source);
}

// The text is tokenised here just to check its first word, and again by the translator. The check
// also ensures that a frame exists before the first column name is looked up.
TranslatedSql CDialect::Statement(std::string_view statement, bool bindLiterals) const
{
    std::vector<Token> tokens = Tokenise(statement);
    if (tokens.empty() || tokens.front().kind != Tok::Word)
        Syntax("Not a statement", statement);
    std::string first = Upper(tokens.front().text);
    if (first != "UPDATE" && first != "DELETE" && first != "INSERT" && first != "SELECT")
        Syntax("Not a statement", statement);
    return CTranslator(*this, statement, bindLiterals).Run(nullptr);
}

// Accepts only column names, each with an optional ASC or DESC, separated by commas. An empty list
// gives an empty string.
std::string CDialect::Sort(const CatalogueSource& source, std::string_view sort) const
{
    std::vector<Token> tokens = Tokenise(sort);
    std::string out;
    size_t i = 0;
    while (i < tokens.size()) {
        if (!IsNameToken(tokens[i]))
            Syntax("Expected a column name", sort);
        // The reference keeps its quotes or brackets, as it goes to ResolveColumn as written.
        std::string reference = tokens[i].text;
        ++i;
        if (i + 1 < tokens.size() && tokens[i].text == "." && IsNameToken(tokens[i + 1])) {
            reference += "." + tokens[i + 1].text;
            i += 2;
        }
        const CatalogueColumn& column = ResolveColumn(source, reference);
        bool descending = false;
        if (i < tokens.size() && tokens[i].kind == Tok::Word) {
            std::string u = Upper(tokens[i].text);
            if (u == "DESC" || u == "ASC") {
                descending = u == "DESC";
                ++i;
            }
        }
        if (!out.empty())
            out += ", ";
        out += QuoteName(column.physical);
        // Spelled out because the engines differ by default: SQLite ranks nulls lowest, PostgreSQL
        // highest. This way nulls rank lowest on both: "Name desc, Id" gives "Name" DESC NULLS
        // LAST, "Id" NULLS FIRST, if the physical names are the same.
        out += descending ? " DESC NULLS LAST" : " NULLS FIRST";
        if (i < tokens.size()) {
            if (tokens[i].text != ",")
                Syntax("Expected ',' between sort columns", sort);
            ++i;
            if (i == tokens.size())
                Syntax("Trailing ','", sort);
        }
    }
    return out;
}
