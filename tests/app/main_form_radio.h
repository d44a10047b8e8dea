#pragma once
// The main window as app/ creates it, over a simulated radio on a pseudo-terminal (COM3) and the
// shipped country file, on a clock the test turns; the radio's poll runs at the idle time after
// each turn.
#include "entry/ovc_timer_pool.h"
#include "tests/app/main_form_start.h"
#include "tests/station/windows/radio_window_fixture.h"

#include <filesystem>
#include <memory>

namespace korval::test {

class MainFormWithRadio : public RadioWindowFixture {
protected:
    static constexpr int PollMs = 2000;

    void SetUp() override
    {
        RadioWindowFixture::SetUp();
        std::filesystem::create_directories(home.file("SAVE"));
        WriteAll(home.file("SAVE/KORVAL.CTY"), ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
    }
    void TearDown() override
    {
        form.reset();
        FreeCurrentLog();
        RadioWindowFixture::TearDown();
    }
    // The main window over the configuration as it stands, the radio polled every PollMs, shown,
    // its start log open.
    TQSOForm& Show()
    {
        Config.SetRadioPollInterval(PollMs);
        form = StartMainForm(TMainFormEnv{{}, &clock, &driver, {}});
        Spin(20);
        return *form->QsoForm();
    }
    void Tick(int ms)
    {
        clock.Advance(static_cast<std::uint32_t>(ms));
        driver.Fire();
        Spin(50);  // the poll runs at idle time
    }

    TOvcManualTickSource clock{1000};
    TOvcManualTimerDriver driver;
    std::unique_ptr<TMainForm> form;
};

} // namespace korval::test
