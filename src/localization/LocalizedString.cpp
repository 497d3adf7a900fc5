/*
 * Resolves a text handle by passing it, with its parameters, to the database of the localization
 * module.
 */
#include "localization/LocalizedString.h"

#include "localization/LocalizationManager.h"

namespace Zenvar::Localization
{

std::string LocalizedString::Format(const LocalizedValue& param1, const LocalizedValue& param2,
                                    const LocalizedValue& param3, const LocalizedValue& param4,
                                    const LocalizedValue& param5) const
{
    LocalizationDatabase* db = LocalizationManager::Database();
    // The database is fetched again on each call and not kept, so a handle stored across an unload
    // gives an empty string instead of reaching an unloaded database.
    return db ? db->Format(*this, param1, param2, param3, param4, param5) : std::string();
}

std::string LocalizedString::FormatPlural(double count, const LocalizedValue& param2,
                                          const LocalizedValue& param3, const LocalizedValue& param4,
                                          const LocalizedValue& param5) const
{
    LocalizationDatabase* db = LocalizationManager::Database();
    return db ? db->FormatPlural(*this, count, param2, param3, param4, param5) : std::string();
}

} // namespace Zenvar::Localization
