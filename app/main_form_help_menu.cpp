// The Help menu.
#include "app/main_form.h"

#include "app/splash_screen.h"
#include "logbook/windows/help_window.h"

namespace korval {

void TMainForm::About1Click()
{
    TSplashScreen about(this);
    about.exec();
}

void TMainForm::Contents1Click()
{
    // The README stands in for the help file, shown by the program itself.
    ShowHelp(this);
}

void TMainForm::SearchforHelpOn1Click() { ShowHelp(this)->StartSearch(); }

void TMainForm::HowtoUseHelp1Click() { ShowHelp(this)->ShowHowToUse(); }

} // namespace korval
