import { z } from "zod";

// Enumerations shared by several record families; kept in a leaf module so the
// event, delegation and proposal modules can all use them without a cycle.

export const AccessVisibility = z.enum(["none", "free_busy", "titles", "full"]);
export type AccessVisibility = z.infer<typeof AccessVisibility>;

export const GrantMode = z.enum(["direct", "propose"]);
export type GrantMode = z.infer<typeof GrantMode>;

export const ProposalState = z.enum(["pending", "approved", "applied", "apply_failed", "rejected", "withdrawn", "expired"]);
export type ProposalState = z.infer<typeof ProposalState>;

export const DelegationStatus = z.enum(["invited", "active", "suspended", "revoked"]);
export type DelegationStatus = z.infer<typeof DelegationStatus>;
