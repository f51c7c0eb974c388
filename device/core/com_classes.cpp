// The in-process COM servers of the device, by class id. Adding one is one line here.
#include "com_object.h"

#include "../pim/pim_classes.h"
#include "../xml/xml_classes.h"

#include <device/msxml.h>
#include <device/pim.h>

#include <iterator>

namespace device::detail {

const ComClass k_com_classes[] = {
    { &CLSID_Application, pim::create_application },
    { &CLSID_DOMDocument, xml::create_dom_document },
};
const std::size_t k_com_class_count = std::size(k_com_classes);

} // namespace device::detail
