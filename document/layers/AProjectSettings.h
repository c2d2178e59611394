// The project's preferences and its name read, and the preferences set, by
// an upper-case keyword and a typed value: the plug-ins' "get project
// setting" and "set project setting" requests.  Keywords are compared after
// upper-casing the letters a to z; no value is range-checked.  Neither
// operation announces a change or marks the project as changed.
#pragma once

#include <string>

class APreferences;
class GeneralValue;

class AProjectSettings {
public:
    // The settings of these preferences; the project name is what
    // "PROJECTNAME" answers.
    AProjectSettings(APreferences& preferences, std::string projectName);

    // 1 when the keyword names a setting that can be set and the value has
    // the kind it requires (boolean, integer, real or string; a special
    // value's mark is not looked at); the preference then holds the value.
    // 0 otherwise, nothing changed.
    int SetSetting(const std::string& keyword, const GeneralValue& value);
    // 1 when the keyword names a setting; the value is replaced by it (a
    // boolean setting answers an integer).  0 otherwise, the value untouched.
    int GetSetting(const std::string& keyword, GeneralValue& value) const;

private:
    APreferences& fPreferences;
    std::string fProjectName;
};
