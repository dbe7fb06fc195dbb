#pragma once
// The stored configurations of one KX810-family model: Config{n}.json through
// the JsonHandle (the record and its 16 macros), and the byte form of
// Kx810OldConfigFile (MouseFile/<model key>/AFile/Config{n}.txt, n = 1..5;
// OriginalFile/Config0.txt for the factory one), which the cloud upload
// carries beside the JSON files and a download may bring back; such files are
// turned into their JSON configurations.
//
// A value object made of the model key, the mouse type and the model's
// default CPI stage: it touches no manager and no device, and every file
// operation holds the store's lock of that file, so the GUI thread may use it
// while the device thread works on the mouse.
#include "Kx810Configuration.h"
#include "Paths.h"

#include <QString>

class Kx810ConfigFiles
{
public:
    static constexpr int kConfigurations = kUserConfigurations;

    Kx810ConfigFiles(QString modelKey, int mouseType, int defaultCpiStage);

    // Record and macros of configuration n (the file may be created by the read).
    void read(int n, Kx810Configuration* configuration) const;
    // Saves record and macros; the stored record's current stage is the
    // model's default stage (set in configuration too).
    bool save(int n, Kx810Configuration* configuration) const;

    // Where configuration n's former-form file lives (folder created).
    QString formerFilePath(int n) const;
    void saveFormerFile(int n, const Kx810Configuration& configuration) const;
    // Every stored configuration into its former-form file.
    void turnNewFilesToFormer() const;
    // When configuration 1 has a former-form file: drops the factory one and
    // turns each former file into its configuration, removing the former file
    // it took. A cut-off file is kept and so is the configuration it would
    // have replaced. Answers how many configurations it replaced.
    int turnFormerFilesToNew() const;
    void removeFormerFiles() const;

private:
    QString m_modelKey;
    int m_mouseType;
    int m_defaultCpiStage;
};
