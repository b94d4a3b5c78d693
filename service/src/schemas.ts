// Input schemas of the procedures, all from the shared contract, under the
// names the procedures use.
import * as contract from "@pellory/contract";

export {
  EventRangeInput, EventDraft, EventPatch, WriteCreateInput, WriteUpdateInput, WriteDeleteInput, WriteMoveInput,
  WriteUndoInput, InviteInput, DelegationIdInput, DelegationUpdateInput, BeginConnectInput, ReauthorizeInput,
  ConnectionIdInput, CalendarUpdateInput, SetUpsertInput, DesktopCodeExchange,
} from "@pellory/contract";
export const GrantsPreviewInput = contract.GrantPreviewInput;
export const UpsertManyInput = contract.GrantUpsertManyInput;
export const TokenInput = contract.InvitationTokenInput;
export const PrincipalInput = contract.PrincipalIdInput;
export const IdInput = contract.SetRemoveInput;
export type EventDraftT = contract.EventDraft;
export type EventPatchT = contract.EventPatch;

export const EventGetInput = contract.EventGetInput;
export const SearchInput = contract.EventSearchInput;
export const ProposalListInput = contract.ProposalListInput;
export const ProposalIdInput = contract.ProposalIdInput;
export const DecideInput = contract.ProposalDecideInput;
export const DecideManyInput = contract.ProposalDecideManyInput;
export const NotificationListInput = contract.NotificationListInput;
export const MarkReadInput = contract.MarkReadInput;
export const UpdatePrefsInput = contract.NotificationPrefsUpdate;
export const PushSubscriptionInput = contract.PushSubscriptionInput;
export const UnregisterPushInput = contract.PushUnregisterInput;
export const AuditListInput = contract.AuditListInput;
export const AuditExportInput = contract.AuditExportInput;
export const ProfileUpdate = contract.ProfileUpdateInput;
