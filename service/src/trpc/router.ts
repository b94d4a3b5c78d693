import { authRouter } from "../procedures/auth.ts";
import { delegationsRouter, grantsRouter } from "../procedures/delegation.ts";
import { eventsRouter, searchRouter } from "../procedures/events.ts";
import { auditRouter, notificationsRouter, proposalsRouter } from "../procedures/inbox.ts";
import { calendarsRouter, connectionsRouter, setsRouter } from "../procedures/library.ts";
import { writeRouter } from "../procedures/writeRouter.ts";
import { router } from "./init.ts";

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
