#pragma once
// The stored configurations of one KX860-family model: Config{n}.json through
// the JsonHandle, and the byte form of Kx860OldConfigFile (MouseFile/<model
// key>/AFile/Config{n}.txt, n = 1..5; OriginalFile/Config0.txt for the factory
// one), which the cloud upload carries beside the JSON files and a download
// may bring back; such files are turned into their JSON configurations.
//
// A value object made of the model key and the mouse type it was given: it
// touches no manager and no device, and every file operation holds the
// store's lock of that file, so the GUI thread may use it while the device
// thread works on the mouse.
#include "Paths.h"
#include "TalvoConfigImage.h"

#include <QString>

class Kx860ConfigFiles
{
public:
    static constexpr int kFirstConfiguration = 1;
    static constexpr int kLastConfiguration = kUserConfigurations;

    Kx860ConfigFiles(QString modelKey, int mouseType);

    // Record and every macro block of configuration n, from one read of its file.
    void read(int n, TalvoConfigImage& image) const;
    // Record and macro blocks in one rewrite of the file.
    bool save(int n, const TalvoConfigImage& image) const;

    // Whether a record holds the settings of a stored one: buttons, settings
    // and colours (not the profile number, profile word and battery word
    // before them, nor the current stage).
    static bool sameSettings(const MouseData_Talvo& mouse, const MouseData_Talvo& stored);

    // Where configuration n's former-form file lives (folder created).
    QString formerFilePath(int n) const;
    bool saveFormerFile(int n, const TalvoConfigImage& image) const;
    // Every stored configuration into its former-form file.
    void turnNewFilesToFormer() const;
    // When configuration 1 has a former-form file: drops the factory one and
    // turns each former file into its configuration, removing the former file
    // it took. A damaged file is kept and so is the configuration it would
    // have replaced.
    void turnFormerFilesToNew() const;
    void removeFormerFiles() const;

private:
    bool convertFormerFile(int n) const;

    QString m_modelKey;
    int m_mouseType;
};
