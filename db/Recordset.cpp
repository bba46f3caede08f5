#include "db/Recordset.h"

#include "db/DbError.h"
#include "db/Queries.h"
#include "db/StorableText.h"

#include <cstdio>
#include <stdexcept>
#include <typeinfo>

namespace {

void CutToColumn(DbValue& v)
{
    if (v.kind == ColumnKind::Text)
        v.text.resize(KeptLength(v.text, kTextCharacters));
    if (v.kind == ColumnKind::Memo)
        v.text.resize(KeptLength(v.text, kMemoCharacters));
}

// The member type each column kind is held in.
bool StorageFits(ColumnKind kind, const std::type_info& member)
{
    switch (kind) {
    case ColumnKind::Long: return member == typeid(std::int32_t);
    case ColumnKind::Short: return member == typeid(std::int16_t);
    case ColumnKind::Byte: return member == typeid(std::uint8_t);
    case ColumnKind::Bool: return member == typeid(bool);
    case ColumnKind::Date:
    case ColumnKind::BigInt: return member == typeid(std::int64_t);
    case ColumnKind::Double: return member == typeid(double);
    case ColumnKind::Text:
    case ColumnKind::Memo: return member == typeid(std::string);
    }
    return false;
}

}  // namespace

CRecordLayout MakeLayout(const char* sourceName, bool updatable, std::vector<CRecordColumn> columns,
                         const char* idColumn)
{
    CRecordLayout layout;
    layout.idColumn = idColumn;
    layout.source = FindSource(sourceName);
    if (!layout.source)
        throw std::logic_error(std::string("record class on unknown source ") + sourceName);
    layout.updatable = updatable && !layout.source->isView && !layout.source->readOnly;
    for (CRecordColumn& c : columns) {
        try {
            c.column = &ResolveColumn(*layout.source, c.reference);
        } catch (const CDBException& e) {
            throw std::logic_error(e.Message());
        }
        if (!StorageFits(c.column->kind, *c.storage))
            throw std::logic_error(std::string("member of the wrong type for ") + sourceName + "." + c.reference);
    }
    layout.columns = std::move(columns);
    return layout;
}

CRecordset::CRecordset(CDatabase* db) : m_db(db) {}

CRecordset::~CRecordset()
{
    Close();
}

CDatabase& CRecordset::Db() const
{
    return m_db ? *m_db : Database();
}

std::vector<CField*>& CRecordset::Fields() const
{
    if (m_fields.empty()) {
        auto* self = const_cast<CRecordset*>(this);
        for (const CRecordColumn& c : Layout().columns)
            m_fields.push_back(&c.field(*self));
    }
    return m_fields;
}

bool CRecordset::Keyed() const
{
    if (!Layout().source->hasKey)
        return false;
    for (const CRecordColumn& c : Layout().columns)
        if (c.column->physical == "ID")
            return true;
    return false;
}

void CRecordset::Open()
{
    if (m_open)
        Close();
    m_open = true;
    Requery();
}

void CRecordset::Open(const CQuery& query)
{
    m_strFilter = query.Filter();
    m_strSort = query.Sort();
    Requery();
}

bool CRecordset::OpenById(std::int32_t id)
{
    Open(ById(id, Layout().idColumn));
    return !IsEOF();
}

void CRecordset::Requery()
{
    if (!m_open) {
        Open();
        return;
    }
    m_mode = Mode::None;
    m_rows.reset();
    m_deleted.clear();
    m_current = 0;
    m_bof = true;
    if (m_strFilter.empty() && !Layout().source->isView) {
        m_pending = true;  // run at the first move or position test
        for (CField* f : Fields())
            f->Clear();
        return;
    }
    Run();
}

void CRecordset::EnsureRun() const
{
    if (!m_open)
        throw CDBException("The record object is not open", "HY010");
    if (m_pending)
        Run();
}

void CRecordset::Run() const
{
    m_pending = false;
    const CRecordLayout& layout = Layout();
    CDatabase& db = Db();
    m_rows.reset();
    CLookupCache* kept = m_keepLookups ? &db.Lookups() : nullptr;
    std::string key;
    CLookupCache::Stamp stamp;
    if (kept) {
        // The layout, filter and sort decide the statement and its values: a repeated lookup
        // is found before any of them is built.
        char head[32];
        std::snprintf(head, sizeof head, "%p\x1f", static_cast<const void*>(&layout));
        key.reserve(64 + m_strFilter.size() + m_strSort.size());
        key.append(head).append(m_strFilter).append(1, '\x1f').append(m_strSort);
        stamp = kept->StampOf(*layout.source);
        // Shared with the cache, not copied: a change to a row copies them first (OwnRows).
        if ((m_rows = kept->Find(key, *layout.source))) {
            Loaded();
            return;
        }
    }
    const CDialect& dialect = db.dialect();
    const bool locator = layout.updatable && !Keyed();
    std::vector<ColumnKind> kinds;
    for (const CRecordColumn& c : layout.columns)
        kinds.push_back(c.column->kind);
    if (locator)
        kinds.push_back(db.engine() == Engine::PostgreSQL ? ColumnKind::Text : ColumnKind::BigInt);
    if (m_cachedFor != &db) {
        m_selectPrefix.clear();
        m_filterShape.clear();
        m_sortText.clear();
        m_cachedFor = &db;
    }
    if (m_selectPrefix.empty()) {
        // Several record classes read one source, each its own columns: the key is the layout.
        char key[32];
        std::snprintf(key, sizeof key, "S%c%p", locator ? '+' : '-', static_cast<const void*>(&layout));
        m_selectPrefix = db.Translation(key, [&] {
            std::string prefix = "SELECT ";
            for (size_t i = 0; i < layout.columns.size(); ++i) {
                if (i)
                    prefix += ", ";
                prefix += dialect.QuoteName(layout.columns[i].column->physical);
            }
            if (locator)
                prefix += db.engine() == Engine::PostgreSQL ? ", CAST(ctid AS text)" : ", rowid";
            return prefix + " FROM " + dialect.QuoteName(layout.source->name);
        });
    }
    std::string sql = m_selectPrefix;
    std::vector<DbValue> params;
    if (!m_strFilter.empty()) {
        std::string shape;
        std::vector<SqlParam> values;
        const bool shaped = ShapeOf(m_strFilter, shape, values);
        if (!shaped) {
            m_filterShape.clear();
            TranslatedSql where = dialect.Filter(*layout.source, m_strFilter, true);
            values = std::move(where.params);
            m_filterSql = " WHERE " + where.sql;
        } else if (shape != m_filterShape) {
            // The shape's values are in the order its bound translation expects.
            m_filterSql = db.Translation("F" + layout.source->name + '\x1f' + shape, [&] {
                return " WHERE " + dialect.Filter(*layout.source, m_strFilter, true).sql;
            });
            m_filterShape = shape;
        }
        sql += m_filterSql;
        for (const SqlParam& p : values)
            params.push_back(DbValue::FromParam(p));
    }
    if (!m_strSort.empty()) {
        if (m_strSort != m_sortText) {
            m_sortSql = " ORDER BY " + dialect.Sort(*layout.source, m_strSort);
            m_sortText = m_strSort;
        }
        sql += m_sortSql;
    }

    auto rows = db.Retrying([&](CConnection& connection) {
        auto fetched = std::make_shared<Rows>();
        CStatement* statement = nullptr;
        try {
            statement = &connection.Prepared(sql);
            statement->Execute(params);
            std::vector<DbValue> row;
            while (statement->Fetch(kinds, row)) {
                for (DbValue& v : row)
                    CutToColumn(v);
                fetched->push_back(std::move(row));
                row.clear();
            }
            statement->CloseCursor();
        } catch (const CDBException&) {
            if (statement)
                statement->CloseCursor();
            throw;
        }
        return fetched;
    });
    m_rows = rows;
    if (kept)
        kept->Store(key, stamp, *layout.source, m_rows);
    Loaded();
}

const CRecordset::Rows& CRecordset::RowsNow() const
{
    static const Rows none;
    return m_rows ? *m_rows : none;
}

CRecordset::Rows& CRecordset::OwnRows()
{
    // Rows are always made non-const (make_shared<Rows>), so the sole owner may change them.
    if (!m_rows || m_rows.use_count() > 1)
        m_rows = std::make_shared<Rows>(RowsNow());
    return const_cast<Rows&>(*m_rows);
}

void CRecordset::Loaded() const
{
    m_deleted.assign(RowsNow().size(), false);
    m_current = 0;
    m_bof = RowsNow().empty();
    LoadCurrent();
}

void CRecordset::LoadCurrent() const
{
    std::vector<CField*>& fields = Fields();
    const Rows& rows = RowsNow();
    if (m_current < rows.size()) {
        for (size_t i = 0; i < fields.size(); ++i)
            fields[i]->Load(rows[m_current][i]);
    } else {
        for (CField* f : fields)
            f->Clear();
    }
}

bool CRecordset::IsEOF() const
{
    EnsureRun();
    return m_current >= RowsNow().size();
}

bool CRecordset::IsBOF() const
{
    EnsureRun();
    return m_bof;
}

long CRecordset::GetRecordCount() const
{
    EnsureRun();
    return static_cast<long>(RowsNow().size());
}

void CRecordset::MoveNext()
{
    EnsureRun();
    if (m_current >= RowsNow().size())
        throw CDBException("Attempt to move past the last row", "24000");
    m_mode = Mode::None;
    m_bof = false;
    do {
        ++m_current;
    } while (m_current < RowsNow().size() && m_deleted[m_current]);
    LoadCurrent();
}

void CRecordset::RequireUpdatable(const char* what) const
{
    if (!m_open)
        throw CDBException(std::string(what) + ": the record object is not open", "HY010");
    if (!Layout().updatable)
        throw CDBException(std::string(what) + ": " + Layout().source->name + " is read-only here", "HY092");
}

void CRecordset::RequireRow(const char* what) const
{
    EnsureRun();
    if (m_current >= RowsNow().size() || m_deleted[m_current])
        throw CDBException(std::string(what) + ": there is no current row", "24000");
}

void CRecordset::AddNew()
{
    RequireUpdatable("AddNew");
    for (CField* f : Fields())
        f->Clear();
    m_mode = Mode::Add;
}

void CRecordset::Edit()
{
    RequireUpdatable("Edit");
    RequireRow("Edit");
    LoadCurrent();
    m_mode = Mode::Edit;
}

void CRecordset::CancelUpdate()
{
    m_mode = Mode::None;
    if (m_open && !m_pending)
        LoadCurrent();
}

void CRecordset::SetFieldNull(CField& f, bool null)
{
    f.MarkNull(null);
}

std::vector<DbValue> CRecordset::KeyOf(std::string& where) const
{
    const CRecordLayout& layout = Layout();
    const CDialect& dialect = Db().dialect();
    const std::vector<DbValue>& row = RowsNow()[m_current];
    if (Keyed()) {
        for (size_t i = 0; i < layout.columns.size(); ++i)
            if (layout.columns[i].column->physical == "ID") {
                where = dialect.QuoteName("ID") + " = ?";
                return {row[i]};
            }
    }
    where = Db().engine() == Engine::PostgreSQL ? "ctid = CAST(? AS tid)" : "rowid = ?";
    return {row.back()};
}

void CRecordset::Update()
{
    if (m_mode == Mode::None)
        throw CDBException("Update without AddNew or Edit", "HY010");
    const CRecordLayout& layout = Layout();
    CDatabase& db = Db();
    const CDialect& dialect = db.dialect();
    std::vector<CField*>& fields = Fields();
    std::vector<size_t> changed;
    std::vector<DbValue> params;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i]->IsChanged()) {
            changed.push_back(i);
            params.push_back(fields[i]->Store(layout.columns[i].column->kind));
            CutToColumn(params.back());
        }
    const std::string table = dialect.QuoteName(layout.source->name);
    CLookupCache::ForgetAfter forget(db.Lookups(), layout.source);
    try {
        if (m_mode == Mode::Add) {
            std::string sql = "INSERT INTO " + table;
            if (changed.empty()) {
                sql += " DEFAULT VALUES";
            } else {
                std::string names, marks;
                for (size_t k = 0; k < changed.size(); ++k) {
                    if (k)
                        names += ", ", marks += ", ";
                    names += dialect.QuoteName(layout.columns[changed[k]].column->physical);
                    marks += "?";
                }
                sql += " (" + names + ") VALUES (" + marks + ")";
            }
            m_lastInsertedId = 0;
            const bool keyed = layout.source->hasKey;
            if (keyed && db.engine() == Engine::PostgreSQL)
                sql += " RETURNING " + dialect.QuoteName("ID");
            m_lastInsertedId = db.Retrying([&](CConnection& connection) -> std::int64_t {
                if (keyed && db.engine() == Engine::PostgreSQL) {
                    CStatement& s = connection.Prepared(sql);
                    s.Execute(params);
                    std::vector<DbValue> row;
                    std::int64_t id = 0;
                    if (s.Fetch({ColumnKind::BigInt}, row))
                        id = row[0].integer;
                    s.CloseCursor();
                    return id;
                }
                connection.Execute(sql, params);
                return keyed ? connection.LastInsertRowId() : 0;
            });
            m_mode = Mode::None;
            if (!m_pending && m_open)
                LoadCurrent();
            return;
        }
        RequireRow("Update");
        m_mode = Mode::None;
        if (changed.empty())
            return;
        std::string sql = "UPDATE " + table + " SET ";
        for (size_t k = 0; k < changed.size(); ++k) {
            if (k)
                sql += ", ";
            sql += dialect.QuoteName(layout.columns[changed[k]].column->physical) + " = ?";
        }
        std::string where;
        std::vector<DbValue> key = KeyOf(where);
        sql += " WHERE " + where;
        std::vector<DbValue> all = params;
        all.insert(all.end(), key.begin(), key.end());
        db.Retrying([&](CConnection& connection) { return connection.Execute(sql, all); });
        for (size_t k = 0; k < changed.size(); ++k) {
            OwnRows()[m_current][changed[k]] = params[k];
            fields[changed[k]]->Load(params[k]);
        }
    } catch (const CDBException&) {
        m_mode = Mode::None;
        throw;
    }
}

void CRecordset::Delete()
{
    RequireUpdatable("Delete");
    RequireRow("Delete");
    std::string where;
    std::vector<DbValue> key = KeyOf(where);
    CDatabase& db = Db();
    CLookupCache::ForgetAfter forget(db.Lookups(), Layout().source);
    const std::string sql = "DELETE FROM " + db.dialect().QuoteName(Layout().source->name) + " WHERE " + where;
    db.Retrying([&](CConnection& connection) { return connection.Execute(sql, key); });
    m_deleted[m_current] = true;
    m_mode = Mode::None;
}

void CRecordset::Close() noexcept
{
    m_open = false;
    m_pending = false;
    m_rows.reset();
    m_deleted.clear();
    m_current = 0;
    m_bof = true;
    m_mode = Mode::None;
}
