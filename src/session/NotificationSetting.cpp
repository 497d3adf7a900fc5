/*
 * Holds one notification setting as its own copies of the received record's texts, so it does not
 * depend on the buffer they came in. The modifiers return the object itself, so calls can be
 * chained.
 */
#include "session/NotificationSetting.h"

namespace Zenvar
{

namespace
{
// A text field absent from a FlatBuffers table reads as null; it becomes an empty text here.
std::string Text(const flatbuffers::String* text)
{
    return text ? text->str() : std::string();
}
} // namespace

NotificationSetting::NotificationSetting(const fbs::user::NotificationSetting& record)
    : NotificationSetting(Text(record.Identifier()), record.Source(), Text(record.Display()),
                          Text(record.Example()))
{
}

NotificationSetting::NotificationSetting(std::string identifier, fbs::user::NotificationSource source,
                                         std::string displayName, std::string example)
    : _identifier(std::move(identifier)), _source(source), _displayName(std::move(displayName)),
      _example(std::move(example))
{
}

bool NotificationSetting::IsFromShop() const
{
    // Searching backwards from position 0 tests the start alone: "shop_sale" matches, "myshop" and
    // "Shop" do not.
    return _identifier.rfind("shop", 0) == 0;
}

NotificationSetting& NotificationSetting::SetEnabled(bool enabled)
{
    // The earlier source is not remembered: switching off and on again gives FromEveryone whatever
    // was set before.
    _source = enabled ? fbs::user::NotificationSource::FromEveryone : fbs::user::NotificationSource::Off;
    return *this;
}

NotificationSetting& NotificationSetting::UpdateSource(fbs::user::NotificationSource source)
{
    _source = source;
    return *this;
}

} // namespace Zenvar
