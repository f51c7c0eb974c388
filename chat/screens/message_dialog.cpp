/*
 * Binds a popup whose parts are optional and relays its button clicks to an owner. The constructor
 * binds at once through reload_skin, which runs again on each skin reload, so element pointers
 * taken from the dialog do not last beyond one.
 */
#include <chat/screens/message_dialog.h>

#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/button_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/shell/application.h>

#include <utility>

MessageDialog::MessageDialog(PropertiesImpl& properties, ButtonListener* owner, std::u16string node_name)
    : SkinListener(properties)
    , m_node_name(std::move(node_name))
    , m_owner(owner)
{
    MessageDialog::reload_skin(properties);
}

MessageDialog::~MessageDialog() = default;

void MessageDialog::reload_skin(PropertiesImpl& properties)
{
    // Cleared first, so that a part the new skin lacks stays null.
    m_cancel_button = nullptr;
    m_ok_button = nullptr;
    m_caption = nullptr;
    m_text = nullptr;
    // Only the node itself is required; a missing button, caption or text raises nothing here.
    if (!bind_to_node(properties, m_node_name))
        raise_node_not_found_in_skin(m_node_name);
    for (auto [button, id] : { std::pair { &m_cancel_button, u"btnCancel" }, std::pair { &m_ok_button, u"btnOk" } }) {
        if (bind_child(*button, *this, id, this))
            (*button)->set_resize_listener(nullptr);
    }
    m_caption = find_child_as<TextElement>(*this, u"caption");
    m_text = find_child_as<TextElement>(*this, u"text");
}

void MessageDialog::on_click(ButtonElement& button, ButtonEvent const& event)
{
    // The owner's listener outlives the dialog's part in the click; nothing of the dialog is
    // looked at after it.
    ButtonListener* const owner = m_owner;
    Application::instance()->close_screen(*this, true);
    // The owner gets the skin's own button and can tell Cancel from OK by its id.
    if (owner)
        owner->on_click(button, event);
}
