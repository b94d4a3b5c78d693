export { AuditPage } from "../../delegation/activity/AuditPage";
