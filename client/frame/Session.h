#pragma once
// What the screens read of the running session besides the sign-in values of `UnDM.h`: the
// system parameters and client settings, and what the report printer is set up with. The
// main window loads them when it is shown; screens include this header, not the window's.

#include <QDate>
#include <QString>

namespace fleet::client {

/// System parameters and client settings, kept for the whole run.
struct TSysParams {
    bool SysCGKey = false;   // function-key shortcuts on screens
    bool SysCGTX = false;    // open the expiry reminders at start
    bool SysCGPrint = false; // print the departure sheet when a vehicle departs
    int SysTXDay = 0;        // days ahead the reminders look
    int SysBYDay = 0;        // maintenance interval in days
    int SysRefresh = 0;      // status board refresh period in seconds
    bool Repair = true;      // "ClientSet.ini" [Mode] Repair: repair and pick-up are one screen
    QString Company;         // "Config.ini" [使用单位] 名称: the organisation on reports
};
extern TSysParams SysParams;

/// What the report printer is set up with.
struct TPrintSetup {
    QString FilePath; // home folder + "ReportFile/"
    QString RepPath;  // home folder + "Report/"
    QString ZDR;      // the maker: the signed-in user name
    bool CompanyAdd = false;
    QString Company;
};
extern TPrintSetup PrintSetup;

/// `BusinessMonthEdge`: the first (`last` false) or last day of the business date's month;
/// `DayZero()` when the business date makes no date.
QDate BusinessMonthEdge(bool last);

} // namespace fleet::client
