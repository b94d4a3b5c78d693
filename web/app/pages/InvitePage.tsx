export { InvitePage } from "../../delegation/invitations/InvitePage";
