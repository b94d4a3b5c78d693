export { InboxPage } from "../../delegation/inbox/InboxPage";
