#pragma once
// The one implementation every record class shares: open, requery, move next, at start and at
// end; add new, edit, update, delete and close; null and changed tracking.
//
// A query's rows are read into the object when it runs and the connection goes back to the
// pool at once, so a record object is not tied to a thread (the shared ones are used from many
// under their locks). Updates and deletes address the current row by its ID, or on tables
// without a key by the engine's row locator. Opening a table without a filter defers the
// query to the first move or position test, since such objects are mostly opened to add rows.
//
// Every failure throws CDBException with the driver's message and SQLSTATE.

#include "db/Database.h"
#include "db/Query.h"
#include "db/RecordField.h"
#include "db/SchemaCatalogue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class CRecordset;

struct CRecordColumn {
    std::string reference;                    // as written in the class: "[Files].[Name]", "Space Limit"
    const CatalogueColumn* column = nullptr;  // resolved in the catalogue
    std::function<CField&(CRecordset&)> field;
    const std::type_info* storage = nullptr;  // the member's value type, checked against the column
};

struct CRecordLayout {
    const CatalogueSource* source = nullptr;
    bool updatable = false;
    std::vector<CRecordColumn> columns;
    std::string idColumn = "ID";  // how OpenById names the row's ID where two joined tables have one
};

// Builds a class's layout from its source name and its column table; throws std::logic_error
// when a column does not exist in the catalogue or its member has the wrong width.
CRecordLayout MakeLayout(const char* source, bool updatable, std::vector<CRecordColumn> columns,
                         const char* idColumn = "ID");

template <class R, class T>
CRecordColumn Bind(const char* reference, TField<T> R::*member)
{
    CRecordColumn c;
    c.reference = reference;
    c.storage = &typeid(T);
    c.field = [member](CRecordset& r) -> CField& { return static_cast<R&>(r).*member; };
    return c;
}

class CRecordset {
public:
    // On the process's database unless another is given.
    explicit CRecordset(CDatabase* db = nullptr);
    virtual ~CRecordset();
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;

    std::string m_strFilter;  // WHERE text as the server writes it; empty = all rows
    std::string m_strSort;    // ORDER BY text; empty = source order

    void Open();
    // Opens on `query`'s filter and sort (or queries again when open already).
    void Open(const CQuery& query);
    // Opens on the row with this ID; true when it exists.
    bool OpenById(std::int32_t id);
    void Requery();
    void Close() noexcept;  // swallows errors
    bool IsOpen() const { return m_open; }

    bool IsEOF() const;  // past the last row; true at once when nothing matched
    bool IsBOF() const;  // before the first row: after a query only when nothing matched
    void MoveNext();
    long GetRecordCount() const;  // rows the last query returned

    // Lets the queries of this object be answered from the database's recent lookups (see
    // CLookupCache): for the lookups every command repeats, never for what is about to be shown
    // to the operator.
    void KeepLookups(bool keep = true) { m_keepLookups = keep; }

    bool CanUpdate() const { return Layout().updatable; }
    void AddNew();  // a new row with every member null
    void Edit();    // start changing the current row
    void Update();  // INSERT the changed members, or UPDATE them on the current row
    void CancelUpdate();
    void Delete();  // the current row

    // The ID the database gave the row of the last AddNew + Update (0 on tables without a key).
    std::int64_t GetLastInsertedId() const { return m_lastInsertedId; }

    bool IsFieldNull(const CField& f) const { return f.IsNull(); }
    void SetFieldNull(CField& f, bool null = true);

    virtual const CRecordLayout& Layout() const = 0;

private:
    enum class Mode { None, Edit, Add };

    CDatabase& Db() const;
    std::vector<CField*>& Fields() const;
    void Run() const;     // runs the pending query
    void Loaded() const;  // the query's rows are in: to the first
    void EnsureRun() const;
    void LoadCurrent() const;
    bool Keyed() const;
    std::vector<DbValue> KeyOf(std::string& where) const;
    void RequireUpdatable(const char* what) const;
    void RequireRow(const char* what) const;

    CDatabase* m_db;
    bool m_open = false;
    mutable bool m_pending = false;
    bool m_keepLookups = false;
    using Rows = CLookupCache::Rows;
    const Rows& RowsNow() const;
    Rows& OwnRows();  // copies rows shared with the lookup cache before they change
    // Last column: row locator when unkeyed. Null before a query; may be shared with the
    // database's lookup cache, so never changed in place but through OwnRows.
    mutable std::shared_ptr<const Rows> m_rows;
    mutable std::vector<bool> m_deleted;
    mutable size_t m_current = 0;
    mutable bool m_bof = true;
    mutable std::vector<CField*> m_fields;
    // Reused between queries: the column list, and the last filter's translation by its shape.
    mutable const CDatabase* m_cachedFor = nullptr;  // the translations below are this database's
    mutable std::string m_selectPrefix;
    mutable std::string m_filterShape;
    mutable std::string m_filterSql;
    mutable std::string m_sortText;
    mutable std::string m_sortSql;
    Mode m_mode = Mode::None;
    std::int64_t m_lastInsertedId = 0;
};

// Declares the layout accessor of a record class; the column table is in its .cpp.
#define BORVANE_RECORD_LAYOUT()                                                                                        \
public:                                                                                                                \
    const CRecordLayout& Layout() const override                                                                       \
    {                                                                                                                  \
        return TheLayout();                                                                                            \
    }                                                                                                                  \
    static const CRecordLayout& TheLayout();
