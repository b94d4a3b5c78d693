// Every command this app invokes on the shell and every event it listens to, in one place, so the
// shell's side can be checked against one list.

export const shellCommands = {
  openUrl: "plugin:opener|open_url",
  hideWindow: "plugin:window|hide",
  isDecorated: "plugin:window|is_decorated",
  startDragging: "plugin:window|start_dragging",
  version: "plugin:app|version",
  notificationGranted: "plugin:notification|is_permission_granted",
  notificationRequest: "plugin:notification|request_permission",
  notify: "plugin:notification|notify",
  secretsGet: "secrets_get",
  secretsSet: "secrets_set",
  secretsDelete: "secrets_delete",
  deepLinkReady: "deep_link_ready",
  syncPaused: "sync_paused",
} as const;

export const shellEvents = {
  deepLink: "deep-link",
  syncPaused: "sync-paused",
} as const;
