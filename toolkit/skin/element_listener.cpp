#include <toolkit/skin/element_listener.h>

void ElementListener::on_resized_x(Element&, std::int32_t) { }
void ElementListener::on_resized_y(Element&, std::int32_t) { }
ElementListener::~ElementListener() = default;
