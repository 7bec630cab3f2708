#pragma once
// The report screens of 报表管理 and the fuel-card summary: each a declaration on the report
// screen (`ReportConfig`) with its filters, procedure, columns, footer, print layout and chart.

#include "ReportScreen.h"

namespace fleet::client {

/// The configs by screen, also for the tests.
ReportConfig QCLCCConfig();     // 车辆出车报表
ReportConfig QCLJYConfig();     // 车辆加油报表
ReportConfig QCLWXConfig();     // 车辆维修报表
ReportConfig QCLFYConfig();     // 车辆费用报表
ReportConfig QBMFYConfig();     // 部门费用报表
ReportConfig QSJWZConfig();     // 违章统计报表
ReportConfig QCLCCSYBMConfig(); // 部门出车报表
ReportConfig QJSYCCConfig();    // 司机出车报表
ReportConfig QCLGFRLConfig();   // 司机规费报表
ReportConfig QCLWXMXConfig();   // 车辆维修明细
ReportConfig QYKCZConfig();     // 油卡使用记录
ReportConfig QCLYKHZConfig();   // 油卡使用汇总

class TFrQCLCC : public TReportScreen {
    Q_OBJECT
public:
    explicit TFrQCLCC(QWidget* parent = nullptr) : TReportScreen(QCLCCConfig(), parent) {}
};

class TFrQCLJY : public TReportScreen {
    Q_OBJECT
public:
    explicit TFrQCLJY(QWidget* parent = nullptr) : TReportScreen(QCLJYConfig(), parent) {}
};

class TFrQCLWX : public TReportScreen {
    Q_OBJECT
public:
    explicit TFrQCLWX(QWidget* parent = nullptr) : TReportScreen(QCLWXConfig(), parent) {}
};

class TFrQCLFY : public TReportScreen {
    Q_OBJECT
public:
    explicit TFrQCLFY(QWidget* parent = nullptr) : TReportScreen(QCLFYConfig(), parent) {}
};

class TFrQBMFY : public TReportScreen {
    Q_OBJECT
public:
    explicit TFrQBMFY(QWidget* parent = nullptr) : TReportScreen(QBMFYConfig(), parent) {}
};

class TFrQSJWZ : public TReportScreen {
    Q_OBJECT
public:
    explicit TFrQSJWZ(QWidget* parent = nullptr) : TReportScreen(QSJWZConfig(), parent) {}
};

class TFrQCLCCSYBM : public TReportScreen {
    Q_OBJECT
public:
    explicit TFrQCLCCSYBM(QWidget* parent = nullptr) : TReportScreen(QCLCCSYBMConfig(), parent) {}
};

class TFrQJSYCC : public TReportScreen {
    Q_OBJECT
public:
    explicit TFrQJSYCC(QWidget* parent = nullptr) : TReportScreen(QJSYCCConfig(), parent) {}
};

class TFrQCLGFRL : public TReportScreen {
    Q_OBJECT
public:
    explicit TFrQCLGFRL(QWidget* parent = nullptr) : TReportScreen(QCLGFRLConfig(), parent) {}
};

class TFrQCLWXMX : public TReportScreen {
    Q_OBJECT
public:
    explicit TFrQCLWXMX(QWidget* parent = nullptr) : TReportScreen(QCLWXMXConfig(), parent) {}
};

class TFrQCLYKHZ : public TReportScreen {
    Q_OBJECT
public:
    explicit TFrQCLYKHZ(QWidget* parent = nullptr) : TReportScreen(QCLYKHZConfig(), parent) {}
};

} // namespace fleet::client
