/*
 * Keeps two constant arrays: one ties the outcome tables of screens to the flags and the
 * sent-as-shown reader the checks apply, the other ties a request path to a reader where there is
 * no outcome table. Both go out as spans over static storage, so a caller may hold one for the
 * life of the program and no entry is copied. A request's path is looked up in both, in the first
 * through the path its outcome table carries.
 */
#include "explorer/ChangeTables.h"

#include "explorer/WirePaths.h"
#include "hotel/BookingOutcomes.h"
#include "hotel/OrderDetailsViewController.h"
#include "review/CustomUploadView.h"
#include "review/MyCommentFormViewController.h"
#include "shell/ChangeOutcomeTable.h"
#include "user/AddPeopleViewController.h"
#include "user/ChoosePassViewController.h"
#include "user/CustomerViewController.h"
#include "user/FeedBackViewController.h"
#include "user/ModifPeopleViewController.h"
#include "user/MyChangZhuPeopleViewController.h"
#include "user/RegisterViewController.h"

#include <algorithm>

namespace lirvo::explorer {

namespace {

using S = SentAsShownInvariant;

// Each entry points at the screen's own constant, so a change to that table shows here without an
// edit. The name is typed by hand and nothing in this array ties it to the pointer: change both
// together. A flag left out keeps the struct's default, so the booking and photo entries at the
// end count as not told in an alert.
const ChangeTable kChanges[] = {
    {.table = &RegisterViewController::kOutcomes,
     .name = "RegisterViewController::kOutcomes",
     .toldInAlert = true,
     .sentAsShown = &S::registerForm},
    {.table = &ChoosePassViewController::kCodeOutcomes,
     .name = "ChoosePassViewController::kCodeOutcomes",
     .toldInAlert = true,
     .sentAsShown = &S::resetCodeForm},
    {.table = &ChoosePassViewController::kResetOutcomes,
     .name = "ChoosePassViewController::kResetOutcomes",
     .toldInAlert = true,
     .sentAsShown = &S::resetForm},
    {.table = &FeedBackViewController::kOutcomes,
     .name = "FeedBackViewController::kOutcomes",
     .toldInAlert = true,
     .sentAsShown = &S::feedbackForm},
    {.table = &AddPeopleViewController::kOutcomes,
     .name = "AddPeopleViewController::kOutcomes",
     .toldInAlert = true,
     .readsGuestsAgain = true,
     .sentAsShown = &S::guestAddForm},
    {.table = &ModifPeopleViewController::kOutcomes,
     .name = "ModifPeopleViewController::kOutcomes",
     .toldInAlert = true,
     .readsGuestsAgain = true,
     .sentAsShown = &S::guestEditForm},
    {.table = &MyChangZhuPeopleViewController::kDeleteOutcomes,
     .name = "MyChangZhuPeopleViewController::kDeleteOutcomes",
     .toldInAlert = true,
     .readsGuestsAgain = true,
     .sentAsShown = &S::userCentreDelete},
    {.table = &CustomerViewController::kAddOutcomes,
     .name = "CustomerViewController::kAddOutcomes",
     .toldInAlert = true,
     .readsGuestsAgain = true,
     .sentAsShown = &S::pickerAdd},
    {.table = &CustomerViewController::kModifyOutcomes,
     .name = "CustomerViewController::kModifyOutcomes",
     .toldInAlert = true,
     .readsGuestsAgain = true,
     .sentAsShown = &S::pickerRename},
    {.table = &CustomerViewController::kDeleteOutcomes,
     .name = "CustomerViewController::kDeleteOutcomes",
     .toldInAlert = true,
     .readsGuestsAgain = true,
     .sentAsShown = &S::pickerDelete},
    {.table = &OrderDetailsViewController::kCancelOutcomes,
     .name = "OrderDetailsViewController::kCancelOutcomes",
     .toldInAlert = true,
     .sentAsShown = &S::orderDetailCancel},
    {.table = &MyCommentFormViewController::kOutcomes,
     .name = "MyCommentFormViewController::kOutcomes",
     .toldInAlert = true,
     .sentAsShown = &S::commentForm},
    // (The booking form's own fields, and the booking sent again under another screen, are held to the
    // form by the booking check, BookingInvariant; this reader holds the guarantee forms' card.)
    {.table = &BookingOutcomes::kTable, .name = "BookingOutcomes::kTable", .sentAsShown = &S::guaranteeForms},
    {.table = &CustomUploadView::kOutcomes,
     .name = "CustomUploadView::kOutcomes",
     .sentAsShown = &S::photoTiles},
};

// Reads are kept apart from kChanges because code walking that array may follow its table pointer,
// which a read could not fill.
const EntryRead kEntryReads[] = {
    {.path = WirePaths::kPass, .sentAsShown = &S::orderDetailPass},
};

} // namespace

std::span<const ChangeTable> ChangeTables::all() {
    return kChanges;
}

std::span<const EntryRead> ChangeTables::entryReads() {
    return kEntryReads;
}

// The whole text of the path must be equal; a prefix does not count. A path found in either array
// is enough, so a read with no outcome table is covered too.
bool ChangeTables::covers(const std::string& path) {
    return std::any_of(std::begin(kChanges), std::end(kChanges),
                       [&path](const ChangeTable& change) { return path == change.table->path; }) ||
           std::any_of(std::begin(kEntryReads), std::end(kEntryReads),
                       [&path](const EntryRead& read) { return path == read.path; });
}

} // namespace lirvo::explorer
