#pragma once
// The list screens of accidents "车辆事故" (`TFrCLSG`), licences "车辆证照" (`TFrCLZZ`),
// violations "车辆违章" (`TFrCLWZ`), vehicle fees "车辆规费" (`TFrCLGF`), driver fees
// "司机规费" (`TFrCLRLGF`) and supplies "车辆物资" (`TFrCLZC`), and the entry points that the
// status board and the expiry reminders call.

#include "ListScreen.h"

namespace fleet::client {

class TFrCLSG : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLSG(QWidget* parent = nullptr);
    static ListScreenConfig Config();
    /// "附件[F9]": the attachments of the current accident's vehicle.
    void SbFileClick();
};

class TFrCLZZ : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLZZ(QWidget* parent = nullptr);
    static ListScreenConfig Config();
};

class TFrCLWZ : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLWZ(QWidget* parent = nullptr);
    static ListScreenConfig Config();
};

class TFrCLGF : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLGF(QWidget* parent = nullptr);
    static ListScreenConfig Config();
};

class TFrCLRLGF : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLRLGF(QWidget* parent = nullptr);
    static ListScreenConfig Config();
};

class TFrCLZC : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLZC(QWidget* parent = nullptr);
    static ListScreenConfig Config();
};

/// A vehicle fee for the vehicle (status board). True when saved.
bool AddVehicleFeeFor(QWidget* parent, const QString& plate);
/// A licence for the vehicle (status board). True when saved.
bool AddLicenceFor(QWidget* parent, const QString& plate);
/// Renewals from the expiry reminders: an add dialog pre-filled from the record that falls
/// due (`id`); saving creates a new record and leaves the due one as it was. True when saved.
bool RenewVehicleFee(QWidget* parent, const QString& id);
bool RenewLicence(QWidget* parent, const QString& id);
bool RenewDriverFee(QWidget* parent, const QString& id);

} // namespace fleet::client
