/*
 * Saves through SaveOrLoad(true) and shows a message box naming the store's path only on failure.
 */
#include "dialogkit/SettingsFile.h"

#include "core/SysDataStore.h"
#include "dialogkit/AppSettingsText.h"
#include "platform/app/MessageBox.h"

bool SaveSettingsFile(CSysDataStore& store) {
    if (store.SaveOrLoad(true)) return true;
    MessageBox(kSettingsBoxTitle, "Failed to save the settings file:" + store.m_strFilePath);
    return false;
}
