#include <toolkit/skin/list_row.h>

ListRow::ListRow() = default;
ListRow::~ListRow() = default;

void ListRow::bind_row(VListElement&, int) { }
