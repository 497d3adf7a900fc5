#include "core/RichTextUtils.h"

#include "core/Regex.h"

#include <algorithm>

namespace Zenvar
{

const Regex& RichTextUtils::RichTextTagRegex()
{
    static const Regex regex{std::string(RichTextTagPattern)};
    return regex;
}

std::string RichTextUtils::RemoveAllTags(std::string_view input)
{
    return RichTextTagRegex().Replace(input, [](const RegexMatch&) { return std::string(); });
}

std::string RichTextUtils::RemoveUnsafeTags(std::string_view input)
{
    return RichTextTagRegex().Replace(input,
                                      [](const RegexMatch& m)
                                      {
                                          // ASCII lower-casing: no other letter can turn a name into an
                                          // allowed one.
                                          std::string name = m.Group(2).Value;
                                          for (char& c : name)
                                              c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
                                          bool allowed = std::find(AllowedTags.begin(), AllowedTags.end(),
                                                                   name) != AllowedTags.end();
                                          // An allowed tag whose argument holds another "<" would carry that
                                          // tag's text through ("<b<size=99>>"), so it goes too.
                                          if (allowed && m.Value().find('<', 1) != std::string::npos)
                                              allowed = false;
                                          return allowed ? m.Value() : std::string();
                                      });
}

} // namespace Zenvar
