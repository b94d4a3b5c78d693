import { authRouter } from "../procedures/auth";
import { delegationsRouter, grantsRouter } from "../procedures/delegation";
import { eventsRouter, searchRouter } from "../procedures/events";
import { auditRouter, notificationsRouter, proposalsRouter } from "../procedures/inbox";
import { calendarsRouter, connectionsRouter, setsRouter } from "../procedures/library";
import { writeRouter } from "../procedures/writeRouter";
import { router } from "./init";

export const appRouter = router({
  auth: authRouter,
  calendars: calendarsRouter,
  connections: connectionsRouter,
  sets: setsRouter,
  events: eventsRouter,
  search: searchRouter,
  write: writeRouter,
  delegations: delegationsRouter,
  grants: grantsRouter,
  proposals: proposalsRouter,
  notifications: notificationsRouter,
  audit: auditRouter,
});

export type AppRouter = typeof appRouter;
