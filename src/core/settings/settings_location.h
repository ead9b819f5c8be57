#pragma once

#include <QString>

namespace marquetta {

inline constexpr char kSettingsFileName[] = "marquetta.ini";
// The per-user folder, under the user's configuration folder.
inline constexpr char kSettingsFolderName[] = "marquetta";
// An installed program finds this beside its folder (bin/../share/...); a
// program in any other folder is a portable copy.
inline constexpr char kInstalledTreeMarker[] =
    "../share/metainfo/org.example.marquetta.metainfo.xml";

// The per-user settings file: ~/.config/marquetta/marquetta.ini, the
// application configuration folder of a program named "marquetta" without an
// organisation, whatever the running program calls itself.
QString PerUserSettingsFile();

// Where the program in `programFolder` keeps its settings: "marquetta.ini" in
// that folder (a portable copy) when the file is there and writable, or when
// the folder is writable and the program is not installed in a system tree;
// the per-user file otherwise. An installed program, even one that root
// runs, never writes into its program folder. When the per-user file is
// chosen, its folder is made, so that the first write at close can succeed.
QString SettingsFileLocation(const QString& programFolder);

}  // namespace marquetta
