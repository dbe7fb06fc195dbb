/*
 * Answers a controller's device calls from a struct of settable values and appends selected calls
 * as text to a list. FakeController copies its own answers into each manager it creates, so
 * changes there count from the next open, while FakeManager::answers() changes the manager already
 * in use. A few calls also keep state, such as the screen light, the configuration number and the
 * read error count, so that later queries agree with what was done before.
 */
#pragma once
// A device manager whose answers a test sets, counting what it is asked, and
// a device controller that opens every table row with one, so the
// controller's own rules can be checked without a family's protocol.
#include "DCDataHandle.h"
#include "FamilyManagerFactory.h"
#include "USBDriverManger.h"
#include "WarningType.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

// Only some calls are logged: SetMouseColor, the macro writers and most getters leave no entry,
// which matters to a test comparing the whole list.
class FakeManager : public USBDriverManger
{
    // Calls in order. The former-file conversion may run on another thread,
    // and after the manager is gone: it writes through a log of its own.
    struct CallLog
    {
        // Taken by both writers, log() and the conversion function; reading through the calls
        // reference takes no lock.
        std::mutex mutex;
        QStringList calls;
    };
    // Must stay declared above the calls reference, which the constructor binds to the list inside
    // it; members are initialised in declaration order.
    std::shared_ptr<CallLog> m_log = std::make_shared<CallLog>();

public:
    struct Answers
    {
        bool open = true;
        bool profile = true;
        bool match = true;
        // Used only while match is true.
        int matchingConfig = 1;
        bool setting = true; // every setter
        bool load = true;
        bool battery = true;
        DWORD batteryValue = 60;
        int mousePid = 0;
        int firmware = 7;
        int screenBehaviour = 1;
        int screenLight = 50;
        // False by default, unlike the setters: WriteListMacro reports failure unless a test turns
        // this on.
        bool macroList = false;
        // A change of the only left click is refused, warned, the mouse
        // unchanged (as the family managers answer it).
        bool keepsOnlyLeftClick = false;
        bool countReadErrors = false; // like the KX810 family
        bool store = true;            // a configuration's files written
    };

    explicit FakeManager(const Answers& answers) : calls(m_log->calls), m_answers(answers) {}

    // Takes ownership and deletes the driver at once, since no answer here needs one; a caller
    // must not use the pointer afterwards.
    void SetDriver(TalvoUSBDriver* driver) override { delete driver; }
    // The comma operator logs the call first and then returns the answer, a pattern repeated
    // below.
    BOOL OpenDevice() override { return log("OpenDevice"), m_answers.open; }
    void UnInitDevice() override { log("UnInitDevice"); }
    void SetPidVid(USHORT, USHORT) override { log("SetPidVid"); }
    // The index is written even when the answer is failure.
    BOOL GetUsbReportRate(int* index, int) override
    {
        *index = 3;
        return m_answers.setting;
    }
    BOOL SetUsbReportRate(int index, int) override
    {
        return log(QStringLiteral("SetUsbReportRate %1").arg(index)), m_answers.setting;
    }
    BOOL GetCPIStageMatrix(DWORD cpi[7], int) override
    {
        // Gives the stages 400, 800, 1200, 1600 and 2000, then two zeros.
        for (int i = 0; i < 7; ++i)
            cpi[i] = i < 5 ? DWORD(400 * (i + 1)) : 0;
        return m_answers.setting;
    }
    BOOL SetCPIListValue(QList<DWORD>, int) override
    {
        return log("SetCPIListValue"), m_answers.setting;
    }
    BOOL GetLightParameter(LightColorParam* p, int) override
    {
        // Sets this one field only; everything else in the struct stays as the caller left it.
        p->zones[1].lightMode = 2;
        return true;
    }
    BOOL SetMouseColor(bool, QList<COLORREF>, int) override { return m_answers.setting; }
    BOOL SetMouseLightMode(bool, int, int) override { return m_answers.setting; }
    BOOL slot_MouseContinueLightDegree(bool, int, int) override { return m_answers.setting; }
    BOOL SetMouseBreathSpeed(bool, int, int) override { return m_answers.setting; }
    ChangeResult SetChangeButtonToKey(int, uint, int, int, int) override
    {
        // The arguments are not looked at: with the flag set, any button change is refused,
        // whichever button it names, and the flag wins over the setting answer.
        return keptOnlyLeftClick() ? refusal() : ChangeResult(m_answers.setting);
    }
    ChangeResult slot_WriteSingleMacro(int, QString) override
    {
        return keptOnlyLeftClick() ? refusal() : ChangeResult(m_answers.setting);
    }
    ChangeResult WriteListMacro(QStringList) override
    {
        return keptOnlyLeftClick() ? refusal() : ChangeResult(m_answers.macroList);
    }
    BOOL SetOLEDScreenBehaviour(int) override { return m_answers.setting; }
    BOOL SetOLEDScreenLightIntensity(int v) override
    {
        // An accepted value is kept so that it reads back: from 50, setting 80 makes
        // GetOLEDScreenLightIntensity return 80, while a refused one leaves 50.
        if (m_answers.setting)
            m_answers.screenLight = v;
        return m_answers.setting;
    }
    BOOL slot_WriteImageToMouse(int, QString configNumber, int, int) override
    {
        return log("WriteImage " + configNumber), true;
    }
    BOOL GetMousePid(int* pid) override
    {
        *pid = m_answers.mousePid;
        return true;
    }
    BOOL CompareMouseAndLocalFileData(int* n) override
    {
        // A match also moves the manager's own configuration number, in step with the value handed
        // out. Without a match neither changes, so the caller's variable keeps what it held.
        if (m_answers.match) {
            setConfigNumber(m_answers.matchingConfig);
            *n = m_answers.matchingConfig;
        }
        return m_answers.match;
    }
    BOOL GetProfileData() override
    {
        log("GetProfileData");
        // Each failed read adds one to the count, but only with countReadErrors set; otherwise
        // GetReadErrorCount falls back to the base class.
        if (!m_answers.profile && m_answers.countReadErrors)
            ++m_readErrors;
        return m_answers.profile;
    }
    BOOL GetFwVersion(int* v) override
    {
        *v = m_answers.firmware;
        return true;
    }
    BOOL SetConfigureNumber(int n) override
    {
        log(QStringLiteral("SetConfigureNumber %1").arg(n));
        // The base class still does its own work after the logging, so its result is returned
        // rather than a set answer.
        return USBDriverManger::SetConfigureNumber(n);
    }
    BOOL LoadConfigFileByNumber(int n) override
    {
        return log(QStringLiteral("LoadConfig %1").arg(n)), m_answers.load;
    }
    BOOL LoadOnlyMouseConfigFileByNumber(int n) override
    {
        return log(QStringLiteral("LoadOnlyConfig %1").arg(n)), m_answers.load;
    }
    bool storeConfiguration(int n) override
    {
        return log(QStringLiteral("SaveConfig %1").arg(n)), m_answers.store;
    }
    BOOL WriteProfileIntoMouse() override { return log("WriteProfile"), true; }
    BOOL GetBatteryPower(DWORD* v) override
    {
        *v = m_answers.batteryValue;
        return m_answers.battery;
    }
    int GetOLEDScreenBehaviour() override { return m_answers.screenBehaviour; }
    int GetOLEDScreenLightIntensity() override { return m_answers.screenLight; }
    void TurnOldTxtFileToNewJsonFile() override { log("TurnOldTxt"); }
    FormerFileConversion formerFileConversion() override
    {
        // This local hides the member function log(), and the lambda captures it instead of this.
        // The entry is added when the returned function runs, not when it is asked for.
        std::shared_ptr<CallLog> log = m_log;
        return [log] {
            std::lock_guard<std::mutex> lock(log->mutex);
            log->calls << QStringLiteral("TurnOldTxt");
        };
    }
    void TurnNewFileToOldFile() override { log("TurnNewToOld"); }
    void removeOldTxtFile() override { log("removeOldTxt"); }
    int GetReadErrorCount() override
    {
        return m_answers.countReadErrors ? m_readErrors : USBDriverManger::GetReadErrorCount();
    }
    void checkAllMouseButtonIsOriginalMouseButton() override
    {
        // Reports fixed values through the signals, whatever the answers are.
        emit sig_CurrentButtonIsOriginalButton(true, 4);
        emit sig_TrueMouseValue(5, 31, 2, 0);
    }

    Answers& answers() { return m_answers; }
    // Read only while no other thread converts.
    QStringList& calls;

private:
    bool keptOnlyLeftClick() const { return m_answers.keepsOnlyLeftClick; }
    static ChangeResult refusal() { return ChangeResult::refused(Warning::OnlyLeftButton); }

    bool log(const QString& call)
    {
        // calls refers to the list inside m_log, so this lock covers the append below.
        std::lock_guard<std::mutex> lock(m_log->mutex);
        calls << call;
        return true;
    }

    Answers m_answers;
    int m_readErrors = 0;
};

class FakeController : public DCDataHandle
{
public:
    FakeManager::Answers answers;

    // The cast holds because createManagerAndDriver installs nothing but FakeManager objects.
    FakeManager* fake() const { return static_cast<FakeManager*>(manager()); }
    // An update begun or ended, as the firmware request does it.
    void setUpdateRunning(bool running)
    {
        if (running)
            firmwareUpdateState()->begin();
        else
            firmwareUpdateState()->end();
    }

protected:
    bool createManagerAndDriver(const DeviceTableRow& row) override
    {
        // The answers are copied at this point, so a test that wants an open to fail must set them
        // before opening.
        auto* manager = new FakeManager(answers);
        // The model comes from the table row and is set before the controller gets the manager.
        manager->setModel(row.mouseType);
        installManager({manager, {}});
        // Creation itself succeeds for every row; a failing device is played through the manager's
        // open answer instead.
        return true;
    }
};
