#include "table.h"

#include "entry_id.h"

#include "../core/state.h"

#include <algorithm>

namespace device::mapi {

template<typename Source>
HRESULT Table<Source>::GetRowCount(ULONG, ULONG* count)
{
    if (detail::enter("IMAPITable::GetRowCount"))
        return MAPI_E_CALL_FAILED;
    if (!count)
        return MAPI_E_INVALID_PARAMETER;
    auto rows = m_source.count();
    if (rows < 0)
        return MAPI_E_CALL_FAILED;
    *count = static_cast<ULONG>(rows);
    return S_OK;
}

template<typename Source>
HRESULT Table<Source>::SeekRow(BOOKMARK origin, LONG rows, LONG* rows_sought)
{
    if (detail::enter("IMAPITable::SeekRow"))
        return MAPI_E_CALL_FAILED;
    if (origin != BOOKMARK_BEGINNING)
        return MAPI_E_INVALID_BOOKMARK;
    m_position = static_cast<ULONG>(std::max<LONG>(rows, 0));
    m_source.seek();
    if (rows_sought) {
        // Past the end stops at the end; only then is the row count needed.
        auto total = m_source.count();
        if (total >= 0 && m_position > total)
            m_position = static_cast<ULONG>(total);
        *rows_sought = static_cast<LONG>(m_position);
    }
    return S_OK;
}

template<typename Source>
HRESULT Table<Source>::QueryRows(LONG count, ULONG, SRowSet** rows)
{
    if (detail::enter("IMAPITable::QueryRows"))
        return MAPI_E_CALL_FAILED;
    if (!rows || count < 0)
        return MAPI_E_INVALID_PARAMETER;
    *rows = nullptr;
    SRowSet* read = nullptr;
    if (HRESULT result = m_source.read(m_position, static_cast<ULONG>(count), &read); FAILED(result))
        return result;
    // A test can break the entry id of the first row a query gives.
    if (read->cRows > 0 && read->aRow[0].cValues > 0 && read->aRow[0].lpProps[0].ulPropTag == PR_ENTRYID
        && detail::enter("IMAPITable::PR_ENTRYID")) {
        SPropValue& broken = read->aRow[0].lpProps[0];
        broken.ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(PR_ENTRYID));
        broken.Value.err = MAPI_E_NOT_FOUND;
    }
    *rows = read;
    m_position += read->cRows;
    return S_OK;
}

HRESULT RowList::read(ULONG position, ULONG count, SRowSet** rows)
{
    std::size_t first = std::min<std::size_t>(position, m_rows.size());
    std::size_t taken = std::min<std::size_t>(count, m_rows.size() - first);
    *rows = pack_rows(m_rows.data() + first, taken);
    return *rows ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
}

std::int64_t FolderContents::count() { return m_db->count_messages(m_folder, m_snapshot); }

HRESULT FolderContents::read(ULONG position, ULONG count, SRowSet** rows)
{
    auto ids = m_continues ? m_db->message_ids(m_folder, m_snapshot, m_last_id, 0, count)
                           : m_db->message_ids(m_folder, m_snapshot, 0, position, count);
    if (!ids)
        return MAPI_E_CALL_FAILED;
    *rows = pack_entry_id_rows(EntryKind::message, *ids);
    if (!*rows)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    if (!ids->empty()) {
        m_continues = true;
        m_last_id = ids->back();
    }
    return S_OK;
}

template class Table<RowList>;
template class Table<FolderContents>;

} // namespace device::mapi
