import { useState } from "react";

export interface FrameLoad {
  loaded: boolean;
  // Loads of the current address so far; a frame that loads again (its page
  // reloaded itself) counts once more, so whatever it was told is told anew.
  loads: number;
  onLoad: () => void;
}

// A frame's loaded flag, which starts over with every new address.
export function useFrameLoad(address: string): FrameLoad {
  const [state, setState] = useState<{ address: string | null; loads: number }>({ address: null, loads: 0 });
  const loads = state.address === address ? state.loads : 0;
  return {
    loaded: loads > 0,
    loads,
    onLoad: () => setState((s) => ({ address, loads: s.address === address ? s.loads + 1 : 1 })),
  };
}
